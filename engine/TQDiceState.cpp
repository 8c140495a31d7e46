/*
 * Moves one track's dice settings between a live dice and elements keyed by id. Saving goes
 * through the dice's getters. Loading runs in two stages: read builds a Data copy, replacing or
 * clamping values that are out of range, and apply pushes that copy through the setters. Since
 * read never touches a dice, an exception from the reader leaves the current settings as they
 * were. The id tables and the arrays in Data share one lane order: steps, density, pitch, volume,
 * pan.
 */
#include "TQDiceState.h"
#include "TQScales.h"

namespace
{
    // The position in this table and the two below is the lane number that save and read cast to
    // TQSequencerMode. Moving an entry would store one lane's setting under another lane's id and
    // misread existing documents.
    constexpr std::array<std::uint32_t, TQDice::numLanes> lockIds
        { TQDiceState::lockStepsId, TQDiceState::lockDensityId, TQDiceState::lockPitchId,
          TQDiceState::lockVolumeId, TQDiceState::lockPanId };

    constexpr std::array<std::uint32_t, TQDice::numLanes> fixedActiveIds
        { TQDiceState::fixedStepsActiveId, TQDiceState::fixedDensityActiveId, TQDiceState::fixedPitchActiveId,
          TQDiceState::fixedVolumeActiveId, TQDiceState::fixedPanActiveId };

    constexpr std::array<std::uint32_t, TQDice::numLanes> fixedValueIds
        { TQDiceState::fixedStepsId, TQDiceState::fixedDensityId, TQDiceState::fixedPitchId,
          TQDiceState::fixedVolumeId, TQDiceState::fixedPanId };

    // The lanes whose fixed settings are applied in every load; the pitch lane comes last.
    constexpr std::array<TQSequencerMode, 4> nonPitchLanes
        { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::volume, TQSequencerMode::pan };
}

// A volume of 200 becomes 127 and a pan of -80 becomes -50; a lane outside the five gets its value
// back unchanged.
std::int32_t TQDiceState::limitFixedValue (TQSequencerMode lane, std::int32_t value) noexcept
{
    switch (lane)
    {
        case TQSequencerMode::steps:   return juce::jlimit (0, 32, value);
        case TQSequencerMode::density: return juce::jlimit (0, 5, value);
        case TQSequencerMode::pitch:   return juce::jlimit (0, 127, value);
        case TQSequencerMode::volume:  return juce::jlimit (0, 127, value);
        case TQSequencerMode::pan:     return juce::jlimit (-50, 50, value);
    }

    return value;
}

void TQDiceState::save (const TQDice& dice, tqk::Writer& writer)
{
    for (std::size_t lane = 0; lane < TQDice::numLanes; ++lane)
        writer.write (lockIds[lane], dice.isLaneLocked ((TQSequencerMode) lane));

    writer.write (scaleRootId, dice.getScaleRoot());
    writer.write (scaleIdId, (std::uint16_t) dice.getPitchScale().id);

    for (std::size_t lane = 0; lane < TQDice::numLanes; ++lane)
        writer.write (fixedActiveIds[lane], dice.isFixedValueActive ((TQSequencerMode) lane));

    for (std::size_t lane = 0; lane < TQDice::numLanes; ++lane)
        writer.write (fixedValueIds[lane], (std::int32_t) dice.getFixedValue ((TQSequencerMode) lane));

    writer.write (fixedPitchRangeActiveId, dice.isFixedPitchRangeActive());
    writer.write (fixedPitchRangeId, dice.getFixedPitchRange());
}

TQDiceState::Data TQDiceState::read (tqk::Reader& reader, std::uint8_t trackIndex)
{
    Data d;

    for (std::size_t lane = 0; lane < TQDice::numLanes; ++lane)
        d.locks[lane] = reader.readOr (lockIds[lane], false);

    const auto root = reader.readOr (scaleRootId, (std::uint8_t) 0);
    // A root of 12 or more falls back to 0 and is not wrapped: 14 gives 0, not 2.
    d.scaleRoot = root < 12 ? root : (std::uint8_t) 0;

    const auto id = reader.readOr (scaleIdId, (std::uint16_t) TQScales::defaultScale.id);
    // An id that findScaleById does not know is replaced here, so apply passes on either a found
    // id or the default's.
    d.scaleId = TQScales::findScaleById (id) != nullptr ? id : TQScales::defaultScale.id;

    for (std::size_t lane = 0; lane < TQDice::numLanes; ++lane)
        d.fixedActive[lane] = reader.readOr (fixedActiveIds[lane], false);

    for (std::size_t lane = 0; lane < TQDice::numLanes; ++lane)
    {
        auto fallback = TQDice::defaultFixedValues[lane];

        // The pitch lane falls back to the per-track table instead of the lane table; the
        // remainder keeps the index within its eight entries.
        if ((TQSequencerMode) lane == TQSequencerMode::pitch)
            fallback = TQDice::defaultTrackPitches[trackIndex % 8];

        d.fixedValues[lane] = limitFixedValue ((TQSequencerMode) lane, reader.readOr (fixedValueIds[lane], fallback));
    }

    d.fixedPitchRangeActive = reader.readOr (fixedPitchRangeActiveId, false);

    const auto r = reader.readOr (fixedPitchRangeId, TQDice::defaultFixedPitchRange());
    // Each end is clamped on its own: 120 to 200 becomes 120 to 127, and 130 to 140 collapses to
    // an empty range at 127.
    const auto lo = juce::jlimit (0, 127, r.getStart());
    const auto hi = juce::jlimit (0, 127, r.getEnd());
    d.fixedPitchRange = { juce::jmin (lo, hi), juce::jmax (lo, hi) };
    return d;
}

void TQDiceState::apply (TQDice& dice, const Data& d, bool lockMidiOutputNotes)
{
    dice.setLockSteps (d.locks[0]);
    dice.setLockDensity (d.locks[1]);
    dice.setLockPitch (d.locks[2]);
    dice.setLockVolume (d.locks[3]);
    dice.setLockPan (d.locks[4]);

    dice.setScaleRoot (d.scaleRoot);
    dice.setPitchScaleId (d.scaleId);

    // Flags and values go in with applyToSteps false, so a load asks for the settings alone and
    // not for a rewrite of the steps.
    for (auto lane : nonPitchLanes)
        dice.setFixedValueActive (lane, d.fixedActive[TQDice::laneIndex (lane)], false, false);

    for (auto lane : nonPitchLanes)
        dice.setFixedValueStepper (lane, d.fixedValues[TQDice::laneIndex (lane)], false, false, false);

    dice.setFixedPitchRangeActive (d.fixedPitchRangeActive, false);
    dice.setFixedPitchRangeStepper (d.fixedPitchRange, false);

    // While the output notes are locked the pitch lane carries the track's output note,
    // which the output-note settings own.
    if (! lockMidiOutputNotes)
    {
        const auto pitch = TQDice::laneIndex (TQSequencerMode::pitch);
        dice.setFixedValueActive (TQSequencerMode::pitch, d.fixedActive[pitch], false, false);
        dice.setFixedValueStepper (TQSequencerMode::pitch, d.fixedValues[pitch], false, false, false);
    }
}
