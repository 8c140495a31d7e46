#include "TQAudioThreadRig.h"
#include "TQControlsManager.h"
#include "TQHostParameterSet.h"
#include "TQMessageLoop.h"
#include "TQRenderLock.h"
#include "TQTrack.h"
#include "TQTrackTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace
{
using namespace tqtest;
using Ids = TQControlsManager;

bool isIn (int id, int first, int count)   { return id >= first && id < first + count; }

/** A host's play head whose transport the test starts and stops. */
struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setBpm (120.0);
        info.setTimeInSamples (0);
        return info;
    }

    std::atomic<bool> playing { false };
};

/** Counts the announcements of every track and of the manager and the playhead. */
struct Announcements : TQTrack::Listener, TQManager::Listener, TQPlayhead::Listener
{
    void volumeChanged (std::uint8_t t, double) override            { ++track[t]; }
    void panChanged (std::uint8_t t, double) override               { ++track[t]; }
    void quantizationChanged (std::uint8_t t, TQNoteLength) override { ++track[t]; }
    void muteChanged (std::uint8_t t, bool) override                { ++track[t]; }
    void soloChanged (std::uint8_t t, bool) override                { ++track[t]; }
    void filterFrequencyChanged (std::uint8_t t, float) override    { ++track[t]; }
    void filterResonanceChanged (std::uint8_t t, float) override    { ++track[t]; }
    void filterActiveChanged (std::uint8_t t, bool) override        { ++track[t]; }
    void temporarilyRandomChanged (std::uint8_t number, bool) override   { ++temporary[number]; }
    void patternChanged (bool) override                             { ++patterns; }
    void masterVolumeChanged (float) override                       { ++master; }
    void globalComplexityChanged (std::uint8_t) override            { ++complexity; }
    void playingChanged (bool) override                             { ++transport; }

    void reset()
    {
        track = {};
        temporary = {};
        patterns = master = complexity = transport = 0;
    }

    std::array<int, 8> track {};
    std::array<int, 9> temporary {};
    int patterns = 0, master = 0, complexity = 0, transport = 0;
};

/** One way into the audio thread: what the host does on it before a block, what the render
    shows at once (empty for what only the message thread carries out), and what the model
    shows after the message thread's visit. */
struct Way
{
    std::string name;
    std::function<void (AudioThreadRig&)> reset;   // on the message thread, before the way is played
    int track = 0;   // the track the way reaches (busy during its first block)
    std::function<void (AudioThreadRig&)> onAudioThread;
    std::function<bool (AudioThreadRig&)> atOnce;
    std::function<bool (AudioThreadRig&, const Announcements&)> arrived;
};

/** The value written to a host parameter: a change from the parameter's default that the
    model holds exactly. */
float writtenValue (int id)
{
    if (isIn (id, Ids::panId, 8))            return 0.7f;
    if (isIn (id, Ids::quantizationId, 8))   return 3.0f / 11.0f;
    if (id == Ids::complexityId)             return 0.6f;
    if (id < Ids::muteId)                    return 0.5f;
    return 1.0f;
}

/** What the render reads for a mixer or filter parameter, when it is one. */
std::optional<bool> renderHolds (AudioThreadRig& rig, int id, float v)
{
    const auto at = [&rig] (int first, int id2) -> TQTrack& { return rig.track (id2 - first); };

    if (isIn (id, Ids::volumeId, 8))        return at (Ids::volumeId, id).getSettings().getVolume() == v;
    if (isIn (id, Ids::panId, 8))           return at (Ids::panId, id).getSettings().getPan() == 20;
    if (isIn (id, Ids::cutoffId, 8))
    {
        auto& t = at (Ids::cutoffId, id);
        return t.getSettings().getCutoff() == 20.0f + 19980.0f * v && t.getRender().getFilterStage().getRequest().cutoff == t.getSettings().getCutoff();
    }
    if (isIn (id, Ids::resonanceId, 8))
    {
        auto& t = at (Ids::resonanceId, id);
        return t.getSettings().getResonance() == 1.0f + 14.0f * v && t.getRender().getFilterStage().getRequest().resonance == t.getSettings().getResonance();
    }
    if (isIn (id, Ids::muteId, 8))          return at (Ids::muteId, id).getSettings().isMuted();
    if (isIn (id, Ids::soloId, 8))          return at (Ids::soloId, id).getSettings().isSolo();
    if (isIn (id, Ids::filterActiveId, 8))
    {
        auto& t = at (Ids::filterActiveId, id);
        return t.getSettings().isFilterActive() && t.getRender().getFilterStage().getRequest().active;
    }
    return {};
}

/** The announcement a parameter's value makes once the model has it. */
bool announced (int id, const Announcements& a)
{
    if (id == Ids::masterVolumeId)             return a.master > 0;
    if (id == Ids::complexityId)               return a.complexity > 0;
    if (isIn (id, Ids::randomizeAllId, 9))     return a.patterns > 0;
    if (isIn (id, Ids::temporaryAllId, 9))     return a.temporary[(size_t) (id == Ids::temporaryAllId ? 1 : id - Ids::temporaryTrackId + 1)] > 0;

    for (auto first : { Ids::volumeId, Ids::panId, Ids::quantizationId, Ids::cutoffId, Ids::resonanceId,
                        Ids::muteId, Ids::soloId, Ids::filterActiveId })
        if (isIn (id, first, 8))
            return a.track[(size_t) (id - first)] > 0;

    return false;
}

std::vector<Way> everyWayIn (Transport& transport)
{
    std::vector<Way> ways;

    for (int id = 0; id < TQHostParameters::numParameters; ++id)
    {
        const auto v = writtenValue (id);
        Way w;
        w.name = TQHostParameterSet::nameFor (id).toStdString();

        for (auto first : { Ids::volumeId, Ids::panId, Ids::quantizationId, Ids::cutoffId, Ids::resonanceId,
                            Ids::muteId, Ids::soloId, Ids::filterActiveId, Ids::temporaryTrackId })
            if (isIn (id, first, 8))
                w.track = id - first;

        if (isIn (id, Ids::randomizeTrackId, 8))
            w.track = id - Ids::randomizeTrackId;

        w.onAudioThread = [id, v] (AudioThreadRig& rig) { rig.host().getParameter (id)->setValue (v); };
        w.reset = [id] (AudioThreadRig& rig)
        {
            // The temporary switches of all tracks and of one track overlap: each row starts from off.
            for (int t = Ids::temporaryAllId; t < Ids::temporaryAllId + 9; ++t)
                rig.host().getParameter (t)->setValue (0.0f);

            auto* p = rig.host().getParameter (id);
            p->setValue (p->getDefaultValue());
        };

        w.atOnce = [id, v] (AudioThreadRig& rig) { return renderHolds (rig, id, v).value_or (true); };
        w.arrived = [id, v] (AudioThreadRig& rig, const Announcements& a)
        {
            // A trigger rolls (its level stays the host's); any other parameter reads the model.
            const bool holds = isIn (id, Ids::randomizeAllId, 9)
                             || std::abs (rig.host().getParameter (id)->getValue() - v) < 1.0e-4f;
            return holds && announced (id, a) && renderHolds (rig, id, v).value_or (true);
        };
        ways.push_back (std::move (w));
    }

    for (const bool start : { true, false })
    {
        Way w;
        w.name = start ? "transport start" : "transport stop";
        w.onAudioThread = [&transport, start] (AudioThreadRig&) { transport.playing = start; };
        w.atOnce = [start] (AudioThreadRig& rig) { return rig.processor.getPlayhead().isPlaying() == start; };
        w.arrived = [start] (AudioThreadRig& rig, const Announcements& a)
        {
            return a.transport > 0 && rig.processor.getPlayhead().isPlaying() == start;
        };
        ways.push_back (std::move (w));
    }

    return ways;
}
}

TEST (TQHostAutomation, NoWayInMakesTheAudioThreadWaitForALock)
{
    AudioThreadRig rig;
    Transport transport;
    rig.processor.setPlayHead (&transport);
    rig.processor.getPlayhead().setSyncToHost (true);

    // A roll needs no preset library in REMIX mode: it rearranges the patterns there are.
    rig.manager().setDiceMode (TQDiceMode::remix);

    Announcements announcements;
    rig.manager().addListener (&announcements);
    rig.processor.getPlayhead().addListener (&announcements);

    for (int i = 0; i < TQManager::numTracks; ++i)
        rig.track (i).addListener (&announcements);

    const auto locks = reachableLocks (rig.processor);

    // Under the thread checker a block and the work handed on take far longer: there every
    // fourth way is played, and the whole table is left to the plain and address builds.
   #if defined (__SANITIZE_THREAD__)
    constexpr size_t playEvery = 4;
   #else
    constexpr size_t playEvery = 1;
   #endif

    const auto ways = everyWayIn (transport);
    ASSERT_EQ (ways.size(), 86u);

    for (size_t i = 0; i < ways.size(); i += playEvery)
    {
        const auto& way = ways[i];
        SCOPED_TRACE (way.name);

        if (way.reset)
            way.reset (rig);

        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! rig.host().hasWaitingValues(); }));
        runMessageLoopFor (5);
        announcements.reset();
        const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);
        const auto violationsBefore = TQRenderLock::getNumViolations();

        // One block while every track is busy and the message thread away: what the render
        // applies itself is there when the block returns.
        rig.beforeBlock = [&] { way.onAudioThread (rig); };
        {
            LockHeldElsewhere busy (TQTrackTestAccess::lockOf (rig.track (way.track)));
            const bool inTime = rig.playBlockElsewhere ([&busy] { busy.release(); }, 2000);
            EXPECT_TRUE (inTime) << "the block waited for a lock";

            if (inTime)
                EXPECT_TRUE (way.atOnce (rig));
        }

        // Then blocks go on while another thread holds each lock in turn.
        rig.startRender();
        EXPECT_TRUE (holdEachLockInTurn (rig, locks));
        rig.stopRender();
        rig.beforeBlock = nullptr;

        EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);
        EXPECT_EQ (TQRenderLock::getNumViolations(), violationsBefore) << TQRenderLock::getLastViolation();

        // The model has it after the message thread's next visit.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! rig.host().hasWaitingValues() && way.arrived (rig, announcements); }));
    }

    for (int i = 0; i < TQManager::numTracks; ++i)
        rig.track (i).removeListener (&announcements);

    rig.processor.getPlayhead().removeListener (&announcements);
    rig.manager().removeListener (&announcements);
    rig.processor.setPlayHead (nullptr);
}
