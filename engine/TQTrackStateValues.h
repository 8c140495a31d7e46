/*
 * Holds one track's settings, sample window, joins and steps as plain values, from which
 * TQTrackState writes a snapshot slot and into which it reads one back.
 */
#pragma once

#include "TQPlayhead.h"
#include "TQTrackBase.h"

#include <array>
#include <cstdint>

/** The plain values of one track in a state record: copied without allocating. */
struct TQTrackStateValues
{
    TQTrackStateValues()
    {
        for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
        {
            /* Each step begins joined to nothing but itself, with start and end on its own index:
               step 5 gets 5 and 5. */
            steps[i].joinStart = steps[i].joinEnd = i;
        }
    }

    TQTrackBase::Pattern steps;
    std::uint8_t rangeStart = 0;
    std::uint8_t rangeEnd = 31;
    TQNoteLength quantization = TQPlayhead::sixteenthNote;
    double shuffle = 0.0;
    float volume = 0.9f;
    std::int8_t pan = 0;
    bool infinity = false;
    std::uint8_t infinityTimes = 1;
    std::uint16_t scaleId = 0;
    double sampleStart = 0.0;
    double sampleEnd = 1.0;
    double fadeIn = 0.0;
    double fadeOut = 0.0;
    bool reverse = false;
    std::array<bool, 5> diceLaneLocks {};
    bool lockTrack = false;
    bool solo = false;
    bool mute = false;
    bool sampleParametersLocked = false;
    std::int32_t delay = 0;
    std::int32_t tune = 0;
    float filterFrequency = 150.0f;
    float filterResonance = 1.0f;
    bool filterActive = false;
    /* A plain byte here, not a TQFilterType; TQTrackState::Sound takes it in this form and brings
       it into range. */
    std::uint8_t filterType = 0;
    TQTrackBase::JoinGroups joinGroups = TQTrackBase::defaultJoinGroups;
};
