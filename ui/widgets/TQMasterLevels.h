#pragma once

/** The master bus meter readings as the editor's meters see them; the processor implements
    it. Both are atomics written by the audio thread after each block (a mono bus reports its
    one channel on both sides). */
class TQMasterLevels
{
public:
    virtual ~TQMasterLevels() = default;
    virtual float getMasterPeakLeft() const noexcept = 0;
    virtual float getMasterPeakRight() const noexcept = 0;
};
