#pragma once

#include "TQMidiLearnActionHandler.h"
#include "tqkFixedQueue.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class TQManager;
class TQTrack;

/** What the 119 learnable actions do to the model.

    A bound message arrives on the audio thread, and most actions run right there: they set
    track fields, flags and modes through the setters, which take only short locks and queue
    their notifications. An action that rolls, resets or erases patterns, lists a folder,
    loads a preset or opens an undo step is queued instead, without allocating, and carried
    out on the message thread in the order asked; dice go through the controls manager's
    own entry points, which do the same. */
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

    explicit TQMidiLearnActions (TQManager& manager);
    ~TQMidiLearnActions() override;

    void performLearnedAction (std::uint16_t actionId, std::uint8_t value, bool fromController, bool toggle) override;

    /** Set once at start-up; null for none. */
    void setPanels (Panels* panels) noexcept   { editorPanels = panels; }

    /** The open editor's preset list (+1 next, -1 previous), message thread; set while an
        editor is open and cleared when it closes. Without one the preset actions do nothing. */
    void setAdjacentPresetLoader (std::function<void (int)> loader)   { adjacentPresetLoader = std::move (loader); }

    /** Requests dropped because the queue was full. */
    int getNumDropped() const noexcept   { return dropped.load(); }

private:
    struct Request
    {
        std::uint16_t id = 0;
        std::uint8_t value = 0;
        bool fromController = false;
        bool toggle = false;
    };

    void perform (const Request& request);
    void post (const Request& request);
    void handleAsyncUpdate() override;

    template <typename Fn> void forSelectedTracks (Fn&& fn);
    TQTrack* singleSelectedTrack() const;
    TQTrack* firstSelectedTrack() const;
    void showPanel (std::uint8_t panel);
    std::uint8_t getShownPanel() const;

    TQManager& manager;
    Panels* editorPanels = nullptr;
    std::function<void (int)> adjacentPresetLoader;

    static constexpr int capacity = 64;
    juce::SpinLock queueLock;
    tqk::FixedQueue<Request, capacity> requests;
    std::atomic<bool> pendingFromOtherThread { false };
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (TQMidiLearnActions)
};
