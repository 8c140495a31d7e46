#include "TQPresetLibraryWriter.h"
#include "TQRenderRig.h"
#include "tqkSamplePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include "tqkRealtimeScope.h"
#include "TQRenderLock.h"
#include "TQMidiLearnAction.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <malloc.h>

// A counting global operator new for this test binary. It counts only on a thread that has
// switched counting on, and only while it is on, so every other test is unaffected. Outside
// the sanitizer builds (whose runtimes own malloc) the C allocation functions are replaced
// too, so that JUCE's heap blocks and audio buffers are counted as well.
// In every test of the binary, an allocation counted here (any thread) while that thread
// holds a lock that the render takes is a render-lock violation, and so is freeing a large
// block there: the render would wait for the allocator.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define TQ_COUNT_MALLOC 0
#else
 #define TQ_COUNT_MALLOC 1
#endif

namespace
{
thread_local bool countThisThread = false;
std::atomic<long> countedAllocations { 0 };

inline void countOne() noexcept
{
    TQRenderLock::noteAllocation();

    if (countThisThread)
        countedAllocations.fetch_add (1);
}

void* allocate (std::size_t size)
{
   #if ! TQ_COUNT_MALLOC
    countOne();
   #endif

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
   #if ! TQ_COUNT_MALLOC
    countOne();
   #endif

    const auto a = juce::jmax ((std::size_t) alignment, sizeof (void*));
    const auto rounded = (size + a - 1) / a * a;

    if (auto* p = std::aligned_alloc (a, rounded == 0 ? a : rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

#if TQ_COUNT_MALLOC
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)                  { countOne(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size)   { countOne(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size)        { countOne(); return __libc_realloc (p, size); }
void free (void* p)
{
    constexpr std::size_t largeBlock = 1 << 20;

    if (p != nullptr && TQRenderLock::isHeldByThisThread() && malloc_usable_size (p) >= largeBlock)
        TQRenderLock::expectNoneHeld ("freeing a large block");

    __libc_free (p);
}
void* aligned_alloc (std::size_t a, std::size_t size)   { countOne(); return __libc_memalign (a, size); }
void* memalign (std::size_t a, std::size_t size)        { countOne(); return __libc_memalign (a, size); }

int posix_memalign (void** out, std::size_t a, std::size_t size)
{
    countOne();
    *out = __libc_memalign (a, size);
    return *out != nullptr ? 0 : 12;   // ENOMEM
}
}
#endif

void* operator new (std::size_t size)                                        { return allocate (size); }
void* operator new[] (std::size_t size)                                      { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept        { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept      { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                    { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                  { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { try { return allocateAligned (size, a); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { try { return allocateAligned (size, a); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                      { std::free (p); }
void operator delete[] (void* p) noexcept                                    { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                         { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                       { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept               { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept             { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                  { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept       { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept     { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

using namespace tqtest;

TEST (RenderAllocation, EightDenseTracksRenderWithoutAllocatingFromTheFirstBlock)
{
    TempFolder folder;
    const auto sound = folder.file ("sound.wav");
    ASSERT_TRUE (writeAudioFile (sound, makeSine (6000, 220.0, 48000.0, 0.5f, 2), 48000.0));

    RenderRig rig (44100.0, 512);
    juce::Random random (11);

    for (int t = 0; t < 8; ++t)
    {
        ASSERT_TRUE (rig.load (t, sound));
        auto& track = rig.track (t);

        for (int s = 0; s < 32; ++s)
        {
            track.setStepActive ((std::uint8_t) s, true);
            track.setStepDensity ((std::uint8_t) s, (std::uint8_t) random.nextInt (6));
            track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (36 + random.nextInt (60)));
            track.setStepFlam ((std::uint8_t) s, (std::uint8_t) (s % 3 == 0 ? 25 : 0));
            track.setStepPan ((std::uint8_t) s, (std::int8_t) (random.nextInt (101) - 50));
        }

        track.setRange ({ 0, 3 });   // short passes: the range restarts often
        track.setFilterActive (true, true, false);
        track.setFilterFrequency (400.0f + 300.0f * (float) t, true, false);
        track.setChokeGroup ((std::uint8_t) (t % 3));
        track.setShuffle (10.0 * t);
        track.setInfinity (t % 2 == 0, true);
    }

    struct Restarts : TQTrack::Listener
    {
        void loopRestarted (std::uint8_t, std::uint8_t) override   { ++count; }
        int count = 0;
    } restarts;

    rig.track (0).addListener (&restarts);
    rig.start();

    std::atomic<bool> done { false };
    long sanity = -1;
    long counted = -1;

    tqtest::JoiningThread audio ([&]
    {
        const int channels = rig.processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> block (channels, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);   // the host's own MIDI buffer, sized as a host sizes it

        auto renderBlocks = [&] (int count)
        {
            for (int b = 0; b < count; ++b)
            {
                midi.clear();
                rig.processor.processBlock (block, midi);
            }
        };

        // No warm-up: the first blocks after the loads count like any other.
        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);   // the counter itself works
        sanity = countedAllocations.exchange (0);
        renderBlocks (600);
        countThisThread = false;
        counted = countedAllocations.load();
        done = true;
    });

    // The message thread keeps delivering the notifications the render queues.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return done.load(); }, 120000));
    audio.join();
    runMessageLoopFor (20);

    rig.track (0).removeListener (&restarts);
    EXPECT_EQ (sanity, 1);
    EXPECT_GT (restarts.count, 5);   // notifications were queued and delivered meanwhile
    EXPECT_EQ (counted, 0);
}

namespace
{
/** While it lives the program runs as a VST3 plug-in: every track's notes go to the host's buffer. */
struct AsPlugin
{
    AsPlugin()  { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3; }
    ~AsPlugin() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }
    juce::AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
};

/** Every track of the rig plays a short sound on every step. */
void playEveryStep (RenderRig& rig, TempFolder& folder)
{
    const auto sound = folder.file ("sound.wav");
    ASSERT_TRUE (writeAudioFile (sound, makeSine (6000, 220.0, 48000.0, 0.5f, 2), 48000.0));

    for (int t = 0; t < 8; ++t)
    {
        ASSERT_TRUE (rig.load (t, sound));

        for (int s = 0; s < 32; ++s)
            rig.track (t).setStepActive ((std::uint8_t) s, true);
    }
}
} // namespace

TEST (RenderAllocation, HostMidiOfSmallBlocksWithOwedAndFlushedNoteOffsNeverGrowsABuffer)
{
    // Blocks of 32 samples: every track's note can start in the same small block.
    constexpr int blockSize = 32;
    TempFolder folder;
    RenderRig rig (44100.0, blockSize);
    ASSERT_NO_FATAL_FAILURE (playEveryStep (rig, folder));
    const AsPlugin asPlugin;

    auto& midiManager = rig.manager().getMidiManager();
    ASSERT_EQ (midiManager.getPluginMidiOutputTrack(), TQMidiManager::allTracksOutput);
    rig.start();

    std::atomic<int> phase { 0 };   // 1: notes sound, 2: note-offs owed, 3: the transport stopped
    int mostNoteOffs = 0, mostMessages = 0;
    long sanity = -1;
    long counted = -1;

    tqtest::JoiningThread audio ([&]
    {
        const int channels = rig.processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);   // the host's own MIDI buffer, sized as a host sizes it

        auto render = [&]
        {
            midi.clear();
            rig.processor.processBlock (block, midi);

            int noteOffs = 0;
            for (const auto m : midi)
                noteOffs += m.getMessage().isNoteOff() ? 1 : 0;

            mostNoteOffs = juce::jmax (mostNoteOffs, noteOffs);
            mostMessages = juce::jmax (mostMessages, midi.getNumEvents());
        };

        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);

        for (int b = 0; b < 400; ++b)
            render();

        phase = 1;   // the message thread now owes the host a note-off of each track's note
        while (phase.load() == 1)
            render();

        for (int b = 0; b < 4; ++b)
            render();

        {
            // As a host's transport stops it on the audio thread: the next block ends every
            // note at the host.
            const tqk::RealtimeScope audioThread;
            rig.playhead().setPlaying (false, false);
        }

        for (int b = 0; b < 4; ++b)
            render();

        countThisThread = false;
        counted = countedAllocations.load();
        phase = 3;
    });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return phase.load() == 1; }, 120000));

    // A channel change while a track's note sounds owes the host its note-off, queued for
    // the next block; a full queue of them ends every note there instead.
    for (int i = 0; i < TQMidiManager::pendingHostNoteOffCapacity + 8; ++i)
        midiManager.setTrackOutputChannel ((std::uint8_t) (i % 8), 1 + i % 16);

    phase = 2;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return phase.load() == 3; }, 120000));
    audio.join();
    settleUntil ([&] { return (sanity) == (1); });

    EXPECT_EQ (sanity, 1);
    EXPECT_GE (mostMessages, 8);    // the tracks' notes met in one block
    EXPECT_GE (mostNoteOffs, 8);    // and so did their note-offs
    EXPECT_EQ (counted, 0);
}

TEST (RenderAllocation, AHostMidiBufferWithoutRoomOfItsOwnIsNeverGrown)
{
    constexpr int blockSize = 32;
    TempFolder folder;
    RenderRig rig (44100.0, blockSize);
    ASSERT_NO_FATAL_FAILURE (playEveryStep (rig, folder));
    const AsPlugin asPlugin;

    rig.start();
    long counted = -1, sanity = 0;
    int mostMessages = 0;
    std::atomic<bool> done { false };

    // The host's buffer has no storage of its own (as JUCE's VST3 wrapper keeps it): the
    // notes of every track, and the note-offs of each transport stop, go into it.
    tqtest::JoiningThread audio ([&]
    {
        juce::AudioBuffer<float> block (rig.processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;

        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);

        for (int b = 0; b < 1200; ++b)
        {
            if (b % 300 == 299)
            {
                const tqk::RealtimeScope audioThread;
                rig.playhead().setPlaying (b % 600 != 299, true);
            }

            midi.clear();
            rig.processor.processBlock (block, midi);
            mostMessages = juce::jmax (mostMessages, midi.getNumEvents());
        }

        countThisThread = false;
        counted = countedAllocations.load();
        done = true;
    });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return done.load(); }, 120000));
    audio.join();
    runMessageLoopFor (20);

    EXPECT_EQ (sanity, 1);
    EXPECT_GE (mostMessages, 8);
    EXPECT_EQ (counted, 0);
}

namespace
{
/** Renders blocks on a thread of its own, counting its allocations from the first block. */
struct CountingAudioThread
{
    explicit CountingAudioThread (TQProcessor& p) : processor (p)
    {
        thread = std::thread ([this]
        {
            const int channels = processor.getTotalNumOutputChannels();
            juce::AudioBuffer<float> block (channels, 512);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            countThisThread = true;

            while (! stopRequested.load())
            {
                midi.clear();
                processor.processBlock (block, midi);
                blocks.fetch_add (1);
            }

            countThisThread = false;
        });
    }

    ~CountingAudioThread()   { stop(); }

    long stop()
    {
        stopRequested = true;

        if (thread.joinable())
            thread.join();

        return countedAllocations.load();
    }

    /** Lets the audio thread render at least count more blocks. */
    void waitForBlocks (int count)
    {
        const auto target = blocks.load() + count;
        runMessageLoopUntil ([&] { return blocks.load() >= target; }, 60000);
    }

    TQProcessor& processor;
    std::atomic<bool> stopRequested { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};
} // namespace

TEST (RenderAllocation, LoadsRollsPreviewsAndStateLoadsNeverMakeTheRenderAllocate)
{
    TempFolder folder;
    const auto wav = folder.file ("a.wav");
    const auto flac = folder.file ("b.flac");
    ASSERT_TRUE (writeAudioFile (wav, makeSine (6000, 220.0, 48000.0, 0.5f, 2), 48000.0));
    ASSERT_TRUE (writeAudioFile (flac, makeSine (9000, 330.0, 44100.0, 0.5f, 1), 44100.0));

    RenderRig rig (44100.0, 512);
    auto& manager = rig.manager();
    auto& presets = manager.getPresetManager();
    juce::Random random (5);

    for (int t = 0; t < 8; ++t)
    {
        auto& track = rig.track (t);

        for (int s = 0; s < 32; ++s)
        {
            track.setStepActive ((std::uint8_t) s, s % 2 == 0 || t % 3 == 0);
            track.setStepDensity ((std::uint8_t) s, (std::uint8_t) random.nextInt (6));
            track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (36 + random.nextInt (60)));
        }

        track.setRange ({ 0, 7 });
        track.setFilterActive (t % 2 == 0, true, false);
        track.setInfinity (t % 4 == 0, true);
    }

    // A small preset library of the processor's own preset manager, filed at the level that
    // the global complexity picks.
    const auto samplePaths = PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 1, 9);
    manager.setGlobalComplexityPercentage (40, false, false);
    std::vector<juce::String> keys;

    for (int i = 0; i < 4; ++i)
    {
        PresetContent content;

        for (size_t t = 0; t < 8; ++t)
        {
            content.tracks[t].steps = PresetLibraryWriter::randomPattern (random, 6, true);
            content.tracks[t].samplePath = samplePaths[(t + (size_t) i) % samplePaths.size()];
        }

        const auto key = "UAllocation Source " + juce::String (i);
        ASSERT_TRUE (PresetLibraryWriter::writePreset (presets.getPresetFile (key), content));
        presets.indexPreset (key, 2, { 1, 255, 255 });
        keys.push_back (key);
    }

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    rig.start();
    long counted = -1;

    {
        CountingAudioThread audio (rig.processor);

        for (int round = 0; round < 4; ++round)
        {
            // A sample load into a playing track: the blocks right after it count too.
            rig.track (round).getSample().loadFile (tqk::File (round % 2 == 0 ? flac : wav), false);
            audio.waitForBlocks (20);

            manager.getControlsManager().randomize (0, false, TQDiceMode::random, TQGenerationSelection::all);
            audio.waitForBlocks (20);

            manager.previewPreset (keys[(size_t) round]);
            audio.waitForBlocks (20);
            manager.previewPreset ({});
            audio.waitForBlocks (10);

            manager.getPreviewPlayer().play (tqk::File (round % 2 == 0 ? wav : flac), "audition");
            audio.waitForBlocks (20);
            manager.getPreviewPlayer().stop();

            rig.processor.setStateInformation (state.getData(), (int) state.getSize());
            audio.waitForBlocks (20);
        }

        counted = audio.stop();
    }

    runMessageLoopFor (50);

    for (auto& k : keys)
    {
        presets.unindexPreset (k, 2, { 1, 255, 255 });
        presets.getPresetFile (k).deleteFile();
    }

    for (auto& path : samplePaths)
        TQPaths::instance().getLibraryRoot().getChildFile (path).deleteFile();

    EXPECT_EQ (counted, 0);
}

TEST (RenderAllocation, PreviewsStartAndStopWithoutAllocatingOnTheRenderThread)
{
    TempFolder folder;

    struct Sound { juce::File file; double rate; int channels; bool plays; };
    const Sound sounds[] = {
        { folder.file ("stereo.wav"), 48000.0, 2, true },
        { folder.file ("mono.flac"),  22050.0, 1, true },
        { folder.file ("mono.aiff"),  96000.0, 1, true },
        { folder.file ("tone.ogg"),   44100.0, 1, false },   // refused on the pool
    };

    for (const auto& s : sounds)
        ASSERT_TRUE (writeAudioFile (s.file, makeSine ((int) s.rate / 10, 220.0, s.rate, 0.5f, s.channels), s.rate))
            << s.file.getFileName();

    struct Events : tqk::SamplePlayer::Listener
    {
        void playbackStarted (juce::String name) override   { started.addIfNotAlreadyThere (name); }
        void playbackStopped (juce::String) override        { ++stopped; }
        juce::StringArray started;
        int stopped = 0;
    } events;

    tqk::SamplePlayer player (0.708f);
    player.addListener (&events);
    player.prepareToPlay (512, 44100.0);

    std::atomic<bool> done { false };
    std::atomic<int> soundingBlocks { 0 };
    long sanity = -1;
    long counted = -1;

    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;   // this thread stands for the audio thread
        juce::AudioBuffer<float> block (2, 512);

        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);   // the counter itself works
        sanity = countedAllocations.exchange (0);

        while (! done.load())
        {
            block.clear();
            player.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));

            if (block.getMagnitude (0, 512) > 1.0e-3f)
                ++soundingBlocks;

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        countThisThread = false;
        counted = countedAllocations.load();
    });

    // The render thread ends also when an assertion below returns early.
    struct Joiner
    {
        ~Joiner()   { done = true; if (thread.joinable()) thread.join(); }
        std::atomic<bool>& done;
        tqtest::JoiningThread& thread;
    } joiner { done, audio };

    const auto jobsDone = [&] { return ! player.getPool().hasJobNamed (player.getJobName()); };

    // Each preview is stopped before its file opens, stopped while it plays, or left to end.
    for (int round = 0; round < 9; ++round)
    {
        for (const auto& s : sounds)
        {
            player.play (tqk::File (s.file), s.file.getFileName());

            if (round % 3 == 1)
            {
                // Stopped while it plays, once its start was reported (the report comes from the
                // loading thread with the drainer's next visit; a preview stopped before it is
                // not reported).
                const auto name = s.file.getFileName();
                ASSERT_TRUE (runMessageLoopUntil ([&]
                {
                    const bool reported = events.started.contains (name);
                    return (player.isPlaying() && reported) || (jobsDone() && (reported || ! s.plays));
                }));
            }
            else if (round % 3 == 2)
            {
                ASSERT_TRUE (runMessageLoopUntil ([&] { return jobsDone() && ! player.isPlaying(); }));
            }

            if (round % 3 != 2)
                player.stop();

            runMessageLoopFor (1);
        }
    }

    ASSERT_TRUE (runMessageLoopUntil (jobsDone));
    done = true;
    audio.join();
    // What the render thread told the listeners arrives with the drainer's next visit.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return player.getListeners().getNumPendingCalls() == 0; }));
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    player.removeListener (&events);
    player.releaseResources();

    EXPECT_EQ (sanity, 1);
    EXPECT_GT (soundingBlocks.load(), 0);
    EXPECT_GT (events.stopped, 0);

    for (const auto& s : sounds)
        EXPECT_EQ (events.started.contains (s.file.getFileName()), s.plays) << s.file.getFileName();

    EXPECT_EQ (counted, 0);
}

TEST (RenderAllocation, NotificationsQueuedPastTheQueueCapacityAllocateNothing)
{
    RenderRig rig;
    auto& track = rig.track (0);
    constexpr int capacity = tqk::ListenerList<TQTrack::Listener>::queueCapacity;
    constexpr int rounds = 2 * capacity;

    // Restarts are told apart by their numbers; every pattern notification supersedes the
    // one before it. -1 stands for a pattern notification.
    struct Events : TQTrack::Listener
    {
        void loopRestarted (std::uint8_t t, std::uint8_t passes) override   { record (t * 256 + passes); }
        void patternChanged (bool) override                                 { record (-1); }

        void record (int e)
        {
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            seen.push_back (e);
        }

        std::vector<int> seen;
        bool onMessageThread = true;
    } events;

    track.addListener (&events);
    long sanity = -1;
    long counted = -1;

    // Queued as the audio thread queues them: inside its real-time scope nothing is posted
    // (posting may grow the message queue, which allocates), the drainer collects them.
    tqtest::JoiningThread worker ([&]
    {
        const tqk::RealtimeScope audioThread;
        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);

        for (int i = 0; i < rounds; ++i)
        {
            TQTrackTestAccess::listenersOf (track).call ([] (TQTrack::Listener& l) { l.patternChanged (true); });
            TQTrackTestAccess::listenersOf (track).call (&TQTrack::Listener::loopRestarted, (std::uint8_t) (i / 256), (std::uint8_t) (i % 256));
        }

        countThisThread = false;
        counted = countedAllocations.load();
    });
    worker.join();

    EXPECT_EQ (sanity, 1);
    EXPECT_EQ (counted, 0);
    EXPECT_EQ (track.getListeners().getNumPendingCalls(), capacity);

    // The superseded pattern notifications made room first, then the oldest restarts did.
    std::vector<int> expected;
    for (int i = rounds - capacity + 1; i < rounds - 1; ++i)
        expected.push_back (i);

    expected.push_back (-1);
    expected.push_back (rounds - 1);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.seen.size() >= expected.size(); }));
    runMessageLoopFor (20);
    track.removeListener (&events);
    EXPECT_EQ (events.seen, expected);
    EXPECT_TRUE (events.onMessageThread);
}

TEST (RenderAllocation, HostAutomationOnTheAudioThreadNeverAllocates)
{
    TQProcessor processor { true };
    processor.prepareToPlay (44100.0, 512);
    const std::vector<juce::AudioProcessorParameter*> parameters (processor.getParameters().begin(),
                                                                  processor.getParameters().end());
    ASSERT_EQ (parameters.size(), 84u);

    long counted = -1, sanity = 0;
    std::atomic<bool> done { false };

    // Every parameter, dice triggers and temporary randomisation included, as a host's
    // automation writes them before a block.
    tqtest::JoiningThread audio ([&]
    {
        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);   // the counter itself works
        sanity = countedAllocations.exchange (0);

        for (float value : { 1.0f, 0.0f, 0.37f, 1.0f, 0.64f, 0.0f })
            for (auto* p : parameters)
                p->setValue (value);

        countThisThread = false;
        counted = countedAllocations.load();
        done = true;
    });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return done.load(); }, 60000));
    audio.join();
    settleUntil ([&] { return (sanity) == (1); });   // the rolls asked for are carried out here

    EXPECT_EQ (sanity, 1);
    EXPECT_EQ (counted, 0);
}

TEST (RenderAllocation, UndoStepsAndSnapshotsOnTheAudioThreadAllocateNothing)
{
    TempFolder folder;
    const auto sound = folder.file ("sound.wav");
    ASSERT_TRUE (writeAudioFile (sound, makeSine (6000, 220.0, 48000.0, 0.5f, 2), 48000.0));

    RenderRig rig (44100.0, 512);

    for (int t = 0; t < 8; ++t)
        ASSERT_TRUE (rig.load (t, sound));

    auto& actions = rig.manager().getActionManager();
    rig.track (2).setStepActive (4, true);
    actions.saveSnapshot (3);   // on the message thread, with its files

    long sanity = -1;
    long counted = -1;

    // As a learned action or a performance key runs: inside a block, under the callback lock.
    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        auto& track = rig.track (2);

        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);   // before the lock: this one allocates
        const TQRenderLock::ScopedLockType block (rig.processor.getCallbackLock());

        for (int i = 0; i < 50; ++i)
        {
            actions.startAction();
            track.setStepActive ((std::uint8_t) (i % 32), i % 2 == 0);
            actions.endAction();
            actions.saveSnapshot (5);
            actions.loadSnapshot (3);
            actions.generateSnapshot (7);
        }

        counted = countedAllocations.load();
        countThisThread = false;
    });

    audio.join();
    EXPECT_EQ (sanity, 1);
    EXPECT_EQ (counted, 0);

    // The files of the audio thread's records are filled in on the message thread.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! actions.getRecord (TQActionManager::Bank::snapshots, 5).filesPending; }));
    EXPECT_EQ (actions.getRecord (TQActionManager::Bank::snapshots, 5).tracks[2].sampleFile.getFile(), sound);
}

TEST (RenderAllocation, PerformanceKeysOnTheAudioThreadAllocateNothing)
{
    TempFolder folder;
    const auto sound = folder.file ("sound.wav");
    ASSERT_TRUE (writeAudioFile (sound, makeSine (6000, 220.0, 48000.0, 0.5f, 2), 48000.0));

    RenderRig rig (44100.0, 512);

    for (int t = 0; t < 2; ++t)
        ASSERT_TRUE (rig.load (t, sound));

    auto& performance = rig.manager().getPerformanceManager();
    rig.manager().getActionManager().saveSnapshot (3);   // on the message thread, with its files
    rig.start();

    long sanity = -1;
    long counted = -1;

    // As MIDI keys arrive: inside a block, under the callback lock. Every kind of key, the
    // hold options, a store into an empty slot, recalls and the quantised queue.
    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;

        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);   // before the lock: this one allocates
        const TQRenderLock::ScopedLockType block (rig.processor.getCallbackLock());

        for (int i = 0; i < 50; ++i)
        {
            for (int key : { 0, 1, 5, 8, 12, 13, 20, 27, 34, 47, 60 })
            {
                performance.pressKey (key, 0.7f);
                performance.releaseKey (key);
            }

            performance.setHoldCue (i % 2 == 0);
            performance.setHoldSolo (i % 3 == 0);
            performance.setHoldSnapshot (i % 4 == 0);
            performance.setQuantMode (true);

            for (int key : { 1, 14, 27, 2 })
                performance.pressKey (key, 1.0f);

            performance.releaseKey (14);
            performance.applyPendingEvents();
            performance.releaseKey (27);
            performance.setQuantMode (false);
            performance.releaseKey (1);
            performance.releaseKey (2);
        }

        counted = countedAllocations.load();
        countThisThread = false;
    });

    audio.join();
    settleUntil ([&] { return (sanity) == (1); });

    // The stores and recalls asked there are carried out on the message thread.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! performance.hasWaitingRequests(); }));

    EXPECT_EQ (sanity, 1);
    EXPECT_EQ (counted, 0);
    EXPECT_TRUE (rig.manager().getActionManager().getSlotFlags (10).valid);   // key 34 stored it
}

TEST (RenderAllocation, IncomingMidiAndLearnedActionsNeverMakeTheRenderAllocate)
{
    RenderRig rig (44100.0, 512);
    auto& manager = rig.manager();
    auto& learn = manager.getMidiLearnManager();

    for (int s = 0; s < 32; ++s)
        rig.track (1).setStepActive ((std::uint8_t) s, true);

    // Controllers 20 on, each bound to an action: the mixer's run in the render, the others
    // (fields, rolls, resets, erase, snapshots, presets and sample picks) are handed on.
    const int actions[] = { 322, 610, 203, 703, 11, 2, 30, 341, 0, 206, 600, 620, 802, 900, 3, 201, 702, 1, 9, 291 };
    learn.setActive (true);

    for (int i = 0; i < (int) std::size (actions); ++i)
    {
        learn.setSelectedSlot ((std::uint8_t) TQMidiLearn::findMidiLearnSlot (actions[i]));
        learn.handleIncomingMidi (juce::MidiMessage::controllerEvent (1, 20 + i, 1));
    }

    const auto soloSlot = (std::uint8_t) TQMidiLearn::findMidiLearnSlot (310);
    learn.setMappingKind (soloSlot, false);
    learn.setSelectedSlot (soloSlot);
    learn.handleIncomingMidi (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100));
    learn.setActive (false);

    juce::MidiBuffer even, odd;

    for (int i = 0; i < (int) std::size (actions); ++i)
    {
        even.addEvent (juce::MidiMessage::controllerEvent (1, 20 + i, 100), i);
        odd.addEvent (juce::MidiMessage::controllerEvent (1, 20 + i, 20), i);
    }

    even.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 30);   // a performance key
    odd.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 30);
    even.addEvent (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100), 31);   // the learned solo key
    odd.addEvent (juce::MidiMessage::noteOff (1, 90, (juce::uint8) 0), 31);
    even.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 32);

    rig.start();
    std::atomic<bool> done { false };
    std::atomic<bool> keyWasDown { false };
    long sanity = -1, counted = -1;

    // The blocks hand on more than the queue holds unless the message thread keeps up: the
    // faders' levels that find it full wait for room, still without a lock.
    const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);
    const auto violationsBefore = TQRenderLock::getNumViolations();

    tqtest::JoiningThread audio ([&]
    {
        const int channels = rig.processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> block (channels, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);

        for (int b = 0; b < 200; ++b)
        {
            midi.clear();
            midi.addEvents (b % 2 == 0 ? even : odd, 0, -1, 0);
            rig.processor.processBlock (block, midi);

            if (b % 2 == 0 && manager.getPerformanceManager().isKeyDown (24))
                keyWasDown = true;
        }

        countThisThread = false;
        counted = countedAllocations.load();
        done = true;
    });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return done.load(); }, 120000));
    audio.join();
    runMessageLoopFor (50);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! manager.getMidiLearnActions().hasWaitingRequests(); }));

    EXPECT_EQ (sanity, 1);
    EXPECT_EQ (counted, 0);
    EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);
    EXPECT_EQ (TQRenderLock::getNumViolations(), violationsBefore) << TQRenderLock::getLastViolation();
    EXPECT_TRUE (keyWasDown.load());
    EXPECT_EQ (manager.getGlobalComplexityPercentage(), 15);   // the last value, 20, in the order sent

    // The erase, the resets and the dice ran on the message thread, each leaving the
    // all-active pattern of track 2 behind.
    int active = 0;
    for (std::uint8_t s = 0; s < 32; ++s)
        active += rig.track (1).getStep (s).active ? 1 : 0;
    EXPECT_LT (active, 32);

    learn.removeAllMappings();
    learn.writeStateToFile();
}

#if TQ_COUNT_MALLOC
// A long sample replaced while the render plays: its decoded buffer is freed after the track
// and sample locks, never inside them.
TEST (RenderAllocation, ReplacingALongSampleFreesItsBufferOutsideTheRenderLocks)
{
    TempFolder folder;
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    ASSERT_TRUE (writeAudioFile (first, makeSine (20 * 44100, 110.0, 44100.0, 0.4f, 2), 44100.0));
    ASSERT_TRUE (writeAudioFile (second, makeSine (1000, 220.0, 44100.0, 0.4f, 2), 44100.0));

    RenderRig rig (44100.0, 512);
    ASSERT_TRUE (rig.load (0, first));
    rig.track (0).setStepActive (0, true);
    rig.start();

    const auto before = TQRenderLock::getNumViolations();
    RenderThread audio (rig.processor, 512);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return audio.blocks.load() > 10; }, 10000));
    const bool loaded = rig.load (0, second);
    audio.stop();
    settleUntil ([&] { return loaded; });

    ASSERT_TRUE (loaded);
    EXPECT_EQ (rig.track (0).getSample().getFile().getFile(), second);
    EXPECT_EQ (TQRenderLock::getNumViolations() - before, 0) << TQRenderLock::getLastViolation();
}
#endif
