// curve_record_repair.h: puts band curve records from outside (program and
// bank chunks, writes of the curve parameter) into the shape every user of
// them relies on, the shape the editor's curve model keeps: 2 to 32 points,
// coordinates 0..1, the first point at x = 0 and the last at x = 1, both
// coordinates non-decreasing from point to point.
//
// A record in that shape never asks for more gain than a curve drawn in the
// editor: the characteristic table follows it over the whole input range.
// Without it, a last point near x = 0 with a high y would spread the gain of
// the -120 dB entry (up to 10^6) over the whole table.
#pragma once

#include <cstdint>

#include "effect/program_chunk.h"

// A point count outside 2 to 32 gives the flat line; coordinates that are
// not numbers become 0 before the others are clamped and ordered. Points at
// and above the count are left alone. A record already in shape is kept
// bit for bit.
void repairCurveRecord(BandCurveRecord& record);

// Every whole record in bytes of data (records back to back, band 1 first).
void repairCurveRecords(void* data, int32_t bytes);
