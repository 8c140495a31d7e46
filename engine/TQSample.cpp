#include "TQSample.h"

#include "TQSession.h"
#include "tqkRealtimeScope.h"

#include <cstring>
#include <sys/stat.h>

namespace
{
    /** The formats a load job opens its file with: the basic ones, shared by every job and
        kept by each while it runs, so that no job depends on an object that a closing
        program destroys. */
    std::shared_ptr<juce::AudioFormatManager> loadingFormats()
    {
        static const auto formats = []
        {
            auto f = std::make_shared<juce::AudioFormatManager>();
            f->registerBasicFormats();
            return f;
        }();

        return formats;
    }
}

TQSample::TQSample (juce::AudioFormatManager* fm, std::uint8_t trackIndex, Track& owner, TQSessionServices& m)
    : TQSampleBase (fm),
      jobIndex (trackIndex),
      track (&owner),
      manager (&m),
      waveform (fm, trackIndex, m.getThumbnailCache()),
      loadLink (std::make_shared<LoadLink>())
{
    selfRef = this;
    loadLink->sample = this;
    loadLink->formats = loadingFormats();
    tqk::RealtimeQueueDrainer::add (*this, letGoPending);
}

TQSample::~TQSample()
{
    // A load job still running (its file on a share that does not answer) keeps the link and
    // finds no sample in it; a completion message still queued finds its weak reference cleared.
    {
        const juce::ScopedLock sl (loadLink->lock);
        loadLink->sample = nullptr;
    }

    waveform.setSource (nullptr);
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
}

void TQSample::soundLetGo() noexcept
{
    tqk::RealtimeQueueDrainer::markPending (letGoPending);
}

void TQSample::handleAsyncUpdate()
{
    // Inside a render lock (a modal loop run from under one) nothing is freed: the flag is
    // raised again for the drainer's next visit.
    if (! releaseRetired())
        tqk::RealtimeQueueDrainer::markPending (letGoPending);
}

void TQSample::notify (void (Listener::*method) (TQSample&))
{
    listeners.call ([this, method] (Listener& l) { (l.*method) (*this); });
}

void TQSample::setIndex (std::uint8_t newIndex)
{
    jobIndex = newIndex;
    waveform.setTrackIndex (newIndex);
}

//==============================================================================
void TQSample::loadFile (const tqk::File& fileToLoad, bool shouldCallOnFileLoaded)
{
    const auto target = fileToLoad.getFile();

    if (isLoaded() && ! fileToLoad.fullPath.isEmpty() && target == getFile().getFile())
        return;

    if (fileToLoad.fullPath.isEmpty() || ! isRegularFile (target))
    {
        manager->getPopups().addPopupMessage (TQPopupType::missingSamples, fileToLoad.fullPath);
        return;
    }

    ++loadGeneration;
    manager->getThreadPool().cancelJobsNamed (getJobName());

    {
        // Set before the old file goes, so that a state saved meanwhile always names a file.
        const TQRenderLock::ScopedLockType sl (lock);
        pendingFile = fileToLoad;
    }

    if (isLoaded() || loadRequested.load())
        unloadFile();

    loadRequested = true;
    manager->getThreadPool().addJob (new LoadFileJob (*this, fileToLoad, shouldCallOnFileLoaded, loadGeneration.load()), true);
}

bool TQSample::isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

void TQSample::clearFile()
{
    ++loadGeneration;
    manager->getThreadPool().cancelJobsNamed (getJobName());

    {
        const TQRenderLock::ScopedLockType sl (lock);
        pendingFile = {};
    }

    if (isLoaded())
    {
        resetParameters();
        unloadFile();
        notify (&Listener::fileChanged);
    }
}

tqk::File TQSample::getFileToSave() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return pendingFile.isEmpty() ? file : pendingFile;
}

juce::String TQSample::getPathToSave() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return pendingFile.isEmpty() ? file.fullPath : pendingFile.fullPath;
}

bool TQSample::isLoadedFromPath (const juce::String& fullPath) const
{
    // The same text is the same bytes: compared as such, not character by character.
    const TQRenderLock::ScopedLockType sl (lock);
    return isLoaded() && fullPath.isNotEmpty() && std::strcmp (file.fullPath.toRawUTF8(), fullPath.toRawUTF8()) == 0;
}

void TQSample::resetTrackParameters()
{
    // Called with the track lock held: the tune and the filter belong to the track.
    track->resetTuneForSample();
    track->resetFilter();
}

void TQSample::unloadFile()
{
    // The decoded samples and the name go after the locks: freeing a long sample takes
    // milliseconds.
    Prepared old;
    juce::String oldName;

    {
        // The track lock comes first, then the sample lock.
        const TQRenderLock::ScopedLockType trackLock (track->getTrackLock());

        removeReader (old);

        {
            const TQRenderLock::ScopedLockType sl (lock);
            std::swap (oldName, name);

            if (! lockParams.load())
                setWindowLocked ({});
        }

        if (! lockParams.load())
            resetTrackParameters();
    }

    waveform.reset();
}

void TQSample::resetParameters()
{
    if (lockParams.load())
        return;

    const TQRenderLock::ScopedLockType trackLock (track->getTrackLock());

    setWindow (0.0, 1.0);
    setFades (0.0, 0.0);

    resetTrackParameters();
}

//==============================================================================
void TQSample::setStartPosition (double x, juce::NotificationType notification)
{
    const TQRenderLock::ScopedLockType sl (lock);
    auto w = getWindowLocked();
    w.start = x < 0.0 || std::isnan (x) ? 0.0 : juce::jmin (x, w.end);
    setWindowLocked (w);

    if (notification != juce::dontSendNotification)
        notify (&Listener::startPositionChanged);
}

void TQSample::setEndPosition (double x, juce::NotificationType notification)
{
    const TQRenderLock::ScopedLockType sl (lock);
    auto w = getWindowLocked();
    w.end = x < w.start || std::isnan (x) ? w.start : juce::jmin (x, 1.0);
    setWindowLocked (w);

    if (notification != juce::dontSendNotification)
        notify (&Listener::endPositionChanged);
}

void TQSample::setWindow (double start, double end)
{
    start = std::isfinite (start) ? juce::jlimit (0.0, 1.0, start) : 0.0;
    end = std::isfinite (end) ? juce::jlimit (start, 1.0, end) : 1.0;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        auto w = getWindowLocked();
        w.start = start;
        w.end = end;
        setWindowLocked (w);
    }

    notify (&Listener::startPositionChanged);
    notify (&Listener::endPositionChanged);
}

void TQSample::setFades (double in, double out)
{
    if (lockParams.load())
        return;

    out = std::isfinite (out) ? juce::jlimit (0.0, 1.0, out) : 0.0;
    in = std::isfinite (in) ? juce::jlimit (0.0, 1.0 - out, in) : 0.0;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        auto w = getWindowLocked();
        w.fadeIn = in;
        w.fadeOut = out;
        setWindowLocked (w);
    }

    notify (&Listener::fadeInChanged);
    notify (&Listener::fadeOutChanged);
}

void TQSample::setFade (Fade side, double x)
{
    if (lockParams.load() || std::isnan (x))
        return;

    x = juce::jlimit (0.0, 1.0, x);
    const TQRenderLock::ScopedLockType sl (lock);

    // Both fades are stored before anyone hears of either, so that every listener reads the
    // pair as it now is.
    auto w = getWindowLocked();
    const bool in = side == Fade::in;
    auto& own = in ? w.fadeIn : w.fadeOut;
    auto& other = in ? w.fadeOut : w.fadeIn;
    const bool shortensOther = x > 1.0 - other;

    if (shortensOther)
        other = 1.0 - x;

    own = x;
    setWindowLocked (w);

    if (shortensOther)
        notify (in ? &Listener::fadeOutChanged : &Listener::fadeInChanged);

    notify (in ? &Listener::fadeInChanged : &Listener::fadeOutChanged);
}

void TQSample::setReverse (bool shouldReverse)
{
    const TQRenderLock::ScopedLockType sl (lock);

    if (reverse.load() == shouldReverse)
        return;

    reverse = shouldReverse;
    notify (&Listener::reverseChanged);
}

void TQSample::setLockParams (bool shouldLock)
{
    const TQRenderLock::ScopedLockType sl (lock);

    if (lockParams.load() == shouldLock)
        return;

    lockParams = shouldLock;
    notify (&Listener::lockParamsChanged);
}

//==============================================================================
TQSample::LoadFileJob::LoadFileJob (TQSample& s, const tqk::File& f, bool callOnLoaded_, std::uint32_t gen)
    : juce::ThreadPoolJob (s.getJobName()),
      sampleRef (s.selfRef),
      link (s.loadLink),
      requested (f),
      path (f.getFile()),
      callOnLoaded (callOnLoaded_),
      generation (gen)
{
}

juce::ThreadPoolJob::JobStatus TQSample::LoadFileJob::runJob()
{
    // The type is checked again right before the open: a FIFO put in the file's place since
    // the request would block the job for good.
    auto reader = isRegularFile (path) ? TQSampleBase::openReader (*link->formats, path, [this] { return shouldExit(); })
                                       : nullptr;

    if (shouldExit())
        return jobHasFinished;   // cancelled: a newer request or a clear takes over

    // The sample stays while the link's lock is held; once it is gone the result is dropped.
    const juce::ScopedLock linkLock (link->lock);

    if (link->sample == nullptr)
        return jobHasFinished;

    auto& sample = *link->sample;

    if (reader != nullptr)
    {
        // Everything that allocates is made before the sample lock, which the render takes, and
        // what the install replaces is freed after it.
        auto prepared = TQSampleBase::prepare (std::move (reader), requested);
        auto newName = path.getFileNameWithoutExtension();

        const TQRenderLock::ScopedLockType sl (sample.lock);

        // A job that outlived its cancellation must not install an older file over a newer request.
        if (sample.loadGeneration.load() != generation)
            return jobHasFinished;

        sample.installPrepared (prepared);
        sample.pendingFile = {};
        std::swap (sample.name, newName);
        sample.callOnFileLoaded = callOnLoaded;
    }
    else
    {
        {
            // The failed request is no longer the sample's file, unless a newer one replaced it.
            const TQRenderLock::ScopedLockType sl (sample.lock);

            if (sample.loadGeneration.load() == generation)
                sample.pendingFile = {};
        }

        sample.manager->getPopups().addPopupMessage (TQPopupType::missingSamples, requested.fullPath);
    }

    (new FileLoadMessage (sampleRef, generation))->post();
    return jobHasFinished;
}

TQSample::FileLoadMessage::FileLoadMessage (juce::WeakReference<TQSample> s, std::uint32_t gen)
    : sampleRef (std::move (s)), generation (gen)
{
}

void TQSample::FileLoadMessage::messageCallback()
{
    auto* sample = sampleRef.get();

    // A sample that is gone, or a message of a request that a newer one replaced, is ignored.
    if (sample == nullptr || sample->loadGeneration.load() != generation)
        return;

    if (sample->isLoaded())
    {
        const auto loadedFile = sample->getFile();

        if (sample->callOnFileLoaded.load() && sample->onFileLoaded)
            sample->onFileLoaded (loadedFile);

        // The overview comes from the samples in memory, never from the file again.
        if (const auto decodedSamples = sample->shareDecodedSamples())
            sample->waveform.setSamples (*decodedSamples, sample->getSampleRate());
    }

    sample->notify (&Listener::fileChanged);

    if (! sample->isLoaded())
    {
        const TQRenderLock::ScopedLockType sl (sample->lock);
        sample->file = {};
    }
}
