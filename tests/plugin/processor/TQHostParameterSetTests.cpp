/*
 * Writes every normalised value of a table to the matching host parameters and checks that the
 * model, the host's read-back and the parameter's text agree with the value map. Each row covers a
 * run of consecutive ids and carries the functions that read the model and convert both ways, so
 * the one test needs no branch per kind beyond a text tolerance for the cutoff. A last pass over
 * the ids fails for a parameter that no row covers.
 */
#include "TQAudioThreadRig.h"
#include "TQControlsManager.h"
#include "TQHostParameterSet.h"
#include "TQHostValueMap.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using namespace tqtest;
using Ids = TQControlsManager;
using Map = TQHostValueMap;

/** One kind of host parameter in the plug-in's set: its ids, the normalised values the test
    writes, where the model keeps the value, and the map's two ways. */
struct Kind
{
    const char* name;
    int first, count;
    std::vector<float> values;
    // Readers return double so that floats, integers and booleans compare through one type;
    // widening a float loses nothing, which the exact comparisons in the test rely on.
    std::function<double (AudioThreadRig&, int offset)> model;
    std::function<double (float)> toModel;
    std::function<float (double)> toNormalised;
};

// firstStep shifts the range for a kind that does not start at 0: the pan row passes
// Map::Pan::min, while the complexity row's 101 steps run from 0 to 100.
std::vector<float> everyStep (int numSteps, const std::function<float (int)>& normalised, int firstStep = 0)
{
    std::vector<float> values;

    for (int i = 0; i < numSteps; ++i)
        values.push_back (normalised (firstStep + i));

    return values;
}

std::vector<Kind> everyKind()
{
    const std::vector<float> continuous { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f };
    // On comes before off, so the off has an on to undo and each switch ends at 0 before the next
    // id is tried.
    const std::vector<float> switches { 1.0f, 0.0f };

    const auto gain = [] (float v) { return (double) Map::Gain::model (v); };
    const auto gainBack = [] (double m) { return Map::Gain::normalised ((float) m); };
    const auto onOff = [] (float v) { return Map::Switch::model (v) ? 1.0 : 0.0; };
    const auto onOffBack = [] (double m) { return Map::Switch::normalised (m != 0.0); };
    const auto flag = [] (bool on) { return on ? 1.0 : 0.0; };

    // The offset is the track index in the eight-wide rows, and the one-wide rows ignore it. The
    // nine-wide temporary row has its all switch at offset 0, read through track 0, and the tracks
    // after it: offset 3 reads track 2.
    return {
        { "master volume", Ids::masterVolumeId, 1, continuous,
          [] (AudioThreadRig& r, int) { return (double) r.manager().getMasterVolume(); }, gain, gainBack },
        { "volume", Ids::volumeId, 8, continuous,
          [] (AudioThreadRig& r, int t) { return (double) r.track (t).getSettings().getVolume(); }, gain, gainBack },
        { "pan", Ids::panId, 8, everyStep (Map::Pan::numSteps, [] (int p) { return Map::Pan::normalised (p); }, Map::Pan::min),
          [] (AudioThreadRig& r, int t) { return (double) r.track (t).getSettings().getPan(); },
          [] (float v) { return (double) Map::Pan::model ((double) v); },
          [] (double m) { return Map::Pan::normalised ((int) m); } },
        { "note length", Ids::quantizationId, 8, everyStep (Map::NoteLength::numSteps, [] (int q) { return Map::NoteLength::normalised (q); }),
          [] (AudioThreadRig& r, int t) { return (double) r.track (t).getSettings().getQuantization(); },
          [] (float v) { return (double) Map::NoteLength::model ((double) v); },
          [] (double m) { return Map::NoteLength::normalised ((int) m); } },
        { "cutoff", Ids::cutoffId, 8, continuous,
          [] (AudioThreadRig& r, int t) { return (double) r.track (t).getSettings().getCutoff(); },
          [] (float v) { return (double) Map::Cutoff::model (v); },
          [] (double m) { return Map::Cutoff::normalised ((float) m); } },
        { "resonance", Ids::resonanceId, 8, continuous,
          [] (AudioThreadRig& r, int t) { return (double) r.track (t).getSettings().getResonance(); },
          [] (float v) { return (double) Map::Resonance::model (v); },
          [] (double m) { return Map::Resonance::normalised ((float) m); } },
        { "mute", Ids::muteId, 8, switches,
          [flag] (AudioThreadRig& r, int t) { return flag (r.track (t).getSettings().isMuted()); }, onOff, onOffBack },
        { "solo", Ids::soloId, 8, switches,
          [flag] (AudioThreadRig& r, int t) { return flag (r.track (t).getSettings().isSolo()); }, onOff, onOffBack },
        // A dice trigger keeps the host's level; the model has no value of it.
        { "dice trigger", Ids::randomizeAllId, 9, switches,
          [] (AudioThreadRig& r, int offset) { return Map::Switch::model (r.host().getParameter (Ids::randomizeAllId + offset)->getValue()) ? 1.0 : 0.0; },
          onOff, onOffBack },
        { "temporary randomisation", Ids::temporaryAllId, 9, switches,
          [flag] (AudioThreadRig& r, int offset) { return flag (r.track (offset == 0 ? 0 : offset - 1).getSettings().isTemporarilyRandom()); },
          onOff, onOffBack },
        { "filter on", Ids::filterActiveId, 8, switches,
          [flag] (AudioThreadRig& r, int t) { return flag (r.track (t).getSettings().isFilterActive()); }, onOff, onOffBack },
        { "complexity", Ids::complexityId, 1, everyStep (101, [] (int p) { return Map::Percent::normalised (p); }),
          [] (AudioThreadRig& r, int) { return (double) r.manager().getGlobalComplexityPercentage(); },
          [] (float v) { return (double) Map::Percent::model (v); },
          [] (double m) { return Map::Percent::normalised ((int) m); } },
    };
}
} // namespace

TEST (TQHostParameterSet, EveryParameterWritesTheMappedModelValueAndReadsItBack)
{
    AudioThreadRig rig;
    rig.manager().setDiceMode (TQDiceMode::remix);   // a trigger's roll needs no preset library
    std::vector<bool> covered ((size_t) TQHostParameters::numParameters, false);

    for (const auto& kind : everyKind())
    {
        for (int offset = 0; offset < kind.count; ++offset)
        {
            const auto id = kind.first + offset;
            auto& p = *rig.host().getParameter (id);
            // The index is not checked, so each row's ids must stay below numParameters.
            covered[(size_t) id] = true;

            for (const auto v : kind.values)
            {
                SCOPED_TRACE ((p.getName (100) + " at " + juce::String (v, 4)).toStdString());
                // No message loop runs between this write and the reads below, so the model must
                // be up to date when setValue returns.
                p.setValue (v);

                // The model holds the map's value; the host reads the map's normalised value of
                // it, which is the one written for every step of a stepped kind.
                const auto model = kind.model (rig, offset);
                // Both sides are the map's own result for v, so they must match exactly; a
                // tolerance would let the parameter use a conversion of its own.
                EXPECT_EQ (model, kind.toModel (v));
                EXPECT_EQ (p.getValue(), kind.toNormalised (model));
                // Going to the model's units and back may cost a float its last bits. The margin
                // is still far below 0.01, the average spacing of complexity's 101 steps over 0 to
                // 1, so it cannot hide a wrong step.
                EXPECT_NEAR (p.getValue(), v, 1.0e-6f);

                // The parameter's text of the value reads back as the value.
                EXPECT_NEAR (p.getValueForText (p.getText (v, 100)), v, kind.first == Ids::cutoffId ? 1.0e-6f : 1.0e-5f);
            }
        }
    }

    // The table is written by hand, so this is what catches a new parameter without a row; the
    // printed id says which.
    for (int id = 0; id < TQHostParameters::numParameters; ++id)
        EXPECT_TRUE (covered[(size_t) id]) << id;
}
