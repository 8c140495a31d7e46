#pragma once

#include "TQDiceMode.h"
#include "TQMidiLearnActionHandler.h"
#include "TQSequencerMode.h"
#include "TQSession.h"
#include "tqkHandOnQueue.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class TQActionManager;
class TQControlsManager;
class TQPerformanceManager;
class TQSampleManager;
class TQTrack;

/** What the 119 learnable actions do to the model.

    A bound message arrives on the audio thread, which never waits for a lock that another
    thread holds. There only the mixer's switches and faders of a track run at once (see
    TQMidiLearn::runsInRender), when that track's lock is free and nothing asked before
    still waits; their setters store atomics and queue their notifications and host values.
    Every other action, and one of those whose track is busy, is queued without allocating
    or locking against the message thread, and carried out there in the order asked. On a
    thread that is neither (none sends MIDI today) the actions that runsOnMessageThread
    lists are queued and the others run there. */
class TQMidiLearnActions : public TQMidiLearnActionHandler,
                           private juce::AsyncUpdater
{
public:
    /** The editor's side of the actions: the lower panel (0 sequencer, 1 mixer, 2 sample
        editor), which the processor keeps while no window is open. */
    class Panels
    {
    public:
        virtual ~Panels() = default;
        virtual std::uint8_t getShownPanel() const = 0;
        virtual void showPanel (std::uint8_t panel) = 0;
    };

    /** The session's own settings that the actions change; the manager implements it. */
    class Session : public virtual TQTracks
    {
    public:
        virtual std::uint8_t getSelectedTrack() const noexcept = 0;
        /** 0 all tracks, 1 to 8 one track. */
        virtual void setSelectedTrack (std::uint8_t track) = 0;
        virtual TQDiceMode getDiceMode() const noexcept = 0;
        virtual void setDiceMode (TQDiceMode mode) = 0;
        virtual void setSequencerMode (TQSequencerMode mode) = 0;
        virtual void setFlamViewActive (bool on) = 0;
        virtual void setGlobalComplexityPercentage (std::uint8_t percent, bool notifyHost, bool notifyListeners) = 0;
        virtual void setMasterVolume (float newVolume, bool fromHost = false) = 0;
        virtual bool isLockModeActive() const noexcept = 0;
        virtual void setLockMode (bool on) noexcept = 0;
    };

    /** The parts of the session that the actions reach. */
    struct Parts
    {
        TQControlsManager& controls;
        TQSampleManager& samples;
        TQPerformanceManager& performance;
        TQActionManager& actions;
    };

    TQMidiLearnActions (Session& session, Parts parts);
    ~TQMidiLearnActions() override;

    void performLearnedAction (std::uint16_t actionId, std::uint8_t value, bool fromController, bool toggle) override;

    /** Set once at start-up; null for none. */
    void setPanels (Panels* panels) noexcept   { editorPanels = panels; }

    /** The open editor's preset list (+1 next, -1 previous), message thread; set while an
        editor is open and cleared when it closes. Without one the preset actions do nothing. */
    void setAdjacentPresetLoader (std::function<void (int)> loader)   { adjacentPresetLoader = std::move (loader); }

    /** True while actions handed on by another thread wait for the message thread. */
    bool hasWaitingRequests() const noexcept   { return queue.hasWaiting(); }

    /** Requests dropped because the queue was full: only those that set no level (rolls,
        resets, recalls); a controller's level waits for room instead. */
    int getNumDropped() const noexcept   { return queue.getNumDropped(); }

private:
    struct Request
    {
        std::uint16_t id = 0;
        std::uint8_t value = 0;
        bool fromController = false;
        bool toggle = false;
    };

    /** One request being carried out, with what its value means; its member functions are
        the actions, which the table in the source file names by their ids. */
    struct Action;

    void perform (const Request& request);
    bool performInRender (const Request& request);
    void post (const Request& request);
    void handleAsyncUpdate() override;

    template <typename Fn> void forSelectedTracks (Fn&& fn);
    TQTrack* singleSelectedTrack() const;
    TQTrack* firstSelectedTrack() const;
    void showPanel (std::uint8_t panel);
    std::uint8_t getShownPanel() const;

    Session& session;
    Parts parts;
    Panels* editorPanels = nullptr;
    std::function<void (int)> adjacentPresetLoader;

    // A level from a controller (a fader's value) that waits is taken over by the next one
    // of its slot (see tqk::HandOnQueue).
    static constexpr int numSlots = 119;
    tqk::HandOnQueue<Request, std::uint8_t, 256, numSlots> queue;
    std::atomic<bool> pendingFromOtherThread { false };

    JUCE_DECLARE_NON_COPYABLE (TQMidiLearnActions)
};
