#include "TQPopupController.h"

TQPopupController::TQPopupController()
{
    setComponentID ("popupController");
    setInterceptsMouseClicks (false, false);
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

    juce::WeakReference<TQPopupController> weak (this);
    juce::MessageManager::callAsync ([weak, type, text]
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
