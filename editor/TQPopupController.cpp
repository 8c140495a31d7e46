#include "TQPopupController.h"

TQPopupController::TQPopupController()
{
    setComponentID ("popupController");
    setInterceptsMouseClicks (false, false);

    // Made here, on the message thread; other threads only copy it.
    selfReference = this;
}

TQPopupController::~TQPopupController() = default;

void TQPopupController::addPopupMessage (TQPopupType type, const juce::String& text,
                                         std::function<void (int)> callback, double* progress)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        show (type, text, std::move (callback), progress);
        return;
    }

    // The whole add runs on the message thread: this thread only copies the plain values and
    // the weak reference that the constructor made.
    juce::MessageManager::callAsync ([weak = selfReference, type, text, cb = std::move (callback), progress]() mutable
    {
        if (auto* self = weak.get())
            self->show (type, text, std::move (cb), progress);
    });
}

void TQPopupController::removePopupMessage (TQPopupType type, int result)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        close (type, result);
        return;
    }

    juce::MessageManager::callAsync ([weak = selfReference, type, result]
    {
        if (auto* self = weak.get())
            self->close (type, result);
    });
}

bool TQPopupController::isOpen (TQPopupType type) const
{
    for (auto& m : messages)
        if (m.open && m.type == type)
            return true;

    return false;
}

void TQPopupController::show (TQPopupType type, const juce::String& text, std::function<void (int)> callback, double* progress)
{
    // Consecutive missing-sample reports merge into one list.
    if (type == TQPopupType::missingSamples && ! messages.isEmpty()
        && messages.getReference (messages.size() - 1).type == TQPopupType::missingSamples)
    {
        messages.getReference (messages.size() - 1).text << "\n" << text;
        return;
    }

    messages.add ({ type, text, std::move (callback), progress, true });
}

void TQPopupController::close (TQPopupType type, int result)
{
    for (int i = messages.size(); --i >= 0;)
    {
        auto& m = messages.getReference (i);

        if (m.open && m.type == type)
        {
            // Closed before the callback runs, so that a second close finds nothing to answer.
            m.open = false;
            auto callback = std::move (m.callback);
            m.callback = nullptr;

            if (callback)
                callback (result);

            return;
        }
    }
}
