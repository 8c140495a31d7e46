#!/usr/bin/env python3
"""Builds the word list from which the save-preset panel draws random preset names.

Output: foundation/resources/words/wordlist.txt, 5,000 lines of the form
"adjective noun" in lower case, CR LF separated, no line break after the last line,
in alphabetical order.

Source: the WordNet 3.0 database of Debian's wordnet-base package (index.adj and
index.noun; their tagged-sense counts rank the words by how common they are),
filtered against Debian's wamerican word list so that only ordinary spellings
remain. Both licences are recorded in foundation/resources/words/.

The result is deterministic: the pairing uses a fixed-seed generator of its own.
Usage: python3 tools/make_word_list.py [--wordnet DIR] [--dict FILE] [--out FILE]
"""

import argparse
import os
import sys

LINE_COUNT = 5000
ADJECTIVE_COUNT = 160
NOUN_COUNT = 420

# Words that make poor or unkind preset names.
EXCLUDED = {
    "dead", "ill", "sick", "bad", "poor", "evil", "wrong", "ugly", "stupid", "fat",
    "black", "white", "negro", "gay", "naked", "sexual", "nuclear", "war", "death",
    "god", "christ", "jesus", "church", "prison", "gun", "kill", "blood", "sex",
    "drug", "bomb", "enemy", "victim", "disease", "cancer", "murder", "corpse",
    "hell", "devil", "soldier", "army", "weapon", "slave", "crime", "criminal",
    "jew", "jewish", "catholic", "muslim", "arab", "african", "american", "british",
    "english", "french", "german", "russian", "chinese", "japanese", "indian",
    "mr", "mrs", "ms", "dr", "st", "inc", "ltd", "co", "vs", "etc",
    "bitch", "ass", "damn", "shit", "fuck", "crap", "piss", "suicide", "rape",
    "abortion", "terror", "terrorist", "torture", "wound", "injury", "pain",
    "illness", "patient", "hospital", "doctor", "nurse", "funeral", "grave",
    "male", "female", "woman", "man", "men", "women", "girl", "boy", "wife",
    "husband", "mother", "father", "son", "daughter", "child", "baby", "kid",
    "political", "federal", "democratic", "republican", "military", "legal",
    "religious", "racial", "ethnic", "foreign", "national", "sorry", "guilty",
    "bosom", "race", "politics", "president", "prayer", "faith", "desperate",
    "blessed", "innocent", "blind", "liberal", "denial", "failure", "grim",
}


def read_index(path, min_length=3, max_length=9):
    """Returns (word, tagged-sense count) pairs of plain single words."""
    words = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith(" "):
                continue  # licence header
            fields = line.split()
            lemma = fields[0]
            if not lemma.isalpha() or not lemma.islower() or not lemma.isascii():
                continue
            if not (min_length <= len(lemma) <= max_length) or lemma in EXCLUDED:
                continue
            pointer_count = int(fields[3])
            tagged = int(fields[5 + pointer_count])
            words.append((lemma, tagged))
    return words


def read_dictionary(path):
    with open(path, encoding="utf-8", errors="ignore") as f:
        return {w.strip() for w in f if w.strip().islower()}


def most_common(words, dictionary, count):
    ranked = sorted((w for w in words if w[0] in dictionary), key=lambda w: (-w[1], w[0]))
    chosen = [w for w, _ in ranked[:count]]
    if len(chosen) < count:
        sys.exit("not enough words in the source")
    return chosen


class Lcg:
    """A small fixed 64-bit linear congruential generator, so the output never
    depends on the Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return (self.state >> 33) % n


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--wordnet", default="/usr/share/wordnet")
    parser.add_argument("--dict", default="/usr/share/dict/american-english")
    parser.add_argument("--out", default=os.path.join(here, "..", "foundation", "resources", "words", "wordlist.txt"))
    args = parser.parse_args()

    dictionary = read_dictionary(args.dict)
    adjectives = most_common(read_index(os.path.join(args.wordnet, "index.adj")), dictionary, ADJECTIVE_COUNT)
    nouns = most_common(read_index(os.path.join(args.wordnet, "index.noun")), dictionary, NOUN_COUNT)
    nouns = [n for n in nouns if n not in set(adjectives)]

    rng = Lcg(0x5441435445524134)
    lines = set()
    while len(lines) < LINE_COUNT:
        lines.add(adjectives[rng.below(len(adjectives))] + " " + nouns[rng.below(len(nouns))])

    data = "\r\n".join(sorted(lines)).encode("ascii")
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "wb") as f:
        f.write(data)
    print(f"wrote {LINE_COUNT} lines, {len(data)} bytes to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
