#include "TQRenderRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// A counting global operator new for this test binary. It counts only on a thread that has
// switched counting on, and only while it is on, so every other test is unaffected.
namespace
{
thread_local bool countThisThread = false;
std::atomic<long> countedAllocations { 0 };

void* allocate (std::size_t size)
{
    if (countThisThread)
        countedAllocations.fetch_add (1);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countThisThread)
        countedAllocations.fetch_add (1);

    const auto a = juce::jmax ((std::size_t) alignment, sizeof (void*));
    const auto rounded = (size + a - 1) / a * a;

    if (auto* p = std::aligned_alloc (a, rounded == 0 ? a : rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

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

TEST (RenderAllocation, EightDenseTracksRenderWithoutAllocatingAfterWarmUp)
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

    rig.track (0).listeners.add (&restarts);
    rig.start();

    std::atomic<bool> done { false };
    long sanity = -1;
    long counted = -1;

    std::thread audio ([&]
    {
        const int channels = rig.processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> block (channels, 512);
        juce::MidiBuffer midi;

        auto renderBlocks = [&] (int count)
        {
            for (int b = 0; b < count; ++b)
            {
                midi.clear();
                rig.processor.processBlock (block, midi);
            }
        };

        renderBlocks (300);   // warm-up: every buffer reaches its working size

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

    rig.track (0).listeners.remove (&restarts);
    EXPECT_EQ (sanity, 1);
    EXPECT_GT (restarts.count, 5);   // notifications were queued and delivered meanwhile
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

    track.listeners.add (&events);
    long sanity = -1;
    long counted = -1;

    std::thread worker ([&]
    {
        countedAllocations = 0;
        countThisThread = true;
        delete new int (1);
        sanity = countedAllocations.exchange (0);

        for (int i = 0; i < rounds; ++i)
        {
            track.listeners.call ([] (TQTrack::Listener& l) { l.patternChanged (true); });
            track.listeners.call (&TQTrack::Listener::loopRestarted, (std::uint8_t) (i / 256), (std::uint8_t) (i % 256));
        }

        countThisThread = false;
        counted = countedAllocations.load();
    });
    worker.join();

    EXPECT_EQ (sanity, 1);
    EXPECT_EQ (counted, 0);
    EXPECT_EQ (track.listeners.getNumPendingCalls(), capacity);

    // The superseded pattern notifications made room first, then the oldest restarts did.
    std::vector<int> expected;
    for (int i = rounds - capacity + 1; i < rounds - 1; ++i)
        expected.push_back (i);

    expected.push_back (-1);
    expected.push_back (rounds - 1);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.seen.size() >= expected.size(); }));
    runMessageLoopFor (20);
    track.listeners.remove (&events);
    EXPECT_EQ (events.seen, expected);
    EXPECT_TRUE (events.onMessageThread);
}
