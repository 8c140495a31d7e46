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
                                         std::function<void (int)>, double*)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        show (type, text);
        return;
    }

    // The whole add runs on the message thread: this thread only copies the plain values and
    // the weak reference that the constructor made.
    juce::MessageManager::callAsync ([weak = selfReference, type, text]
    {
        if (auto* self = weak.get())
            self->show (type, text);
    });
}

void TQPopupController::show (TQPopupType type, const juce::String& text)
{
    // Consecutive missing-sample reports merge into one list.
    if (type == TQPopupType::missingSamples && ! messages.isEmpty()
        && messages.getReference (messages.size() - 1).type == TQPopupType::missingSamples)
    {
        messages.getReference (messages.size() - 1).text << "\n" << text;
        return;
    }

    messages.add ({ type, text });
}
