// CValueScale: maps a value from one range onto another, linearly or
// logarithmically, and back.
//
// Used for point coordinates -> amplitudes -> table positions (curve table),
// the soft clipper's input range, and the displays' value <-> pixel mappings.
// No clamping: values outside the input range are extrapolated along the same
// line (or exponential).
//
// The mode is fixed at construction. map/unmap/setRange forward to the chosen
// linear or logarithmic operation through member-function pointers, so a
// derived class that overrides the six mapping operations changes the mapping.
//
// A range that gives no usable mapping (empty input range, non-finite bounds,
// an output bound of zero or below in logarithmic mode) leaves the scale
// invalid: isValid() is false, map() returns the output range's start and
// unmap() the input range's start, so no infinity or NaN leaks out.
#pragma once

namespace dsp {

class CValueScale {
public:
    CValueScale(float a0, float a1, float b0, float b1, int logarithmic);
    virtual ~CValueScale() = default;

    CValueScale(const CValueScale&) = default;
    CValueScale& operator=(const CValueScale&) = default;

    virtual float map(const float* value) const;
    virtual float unmap(const float* value) const;
    virtual void setRange(float a0, float a1, float b0, float b1);

    // By-value conveniences for the same operations.
    float map(float value) const { return map(&value); }
    float unmap(float value) const { return unmap(&value); }

    bool isLogarithmic() const { return m_logarithmic; }
    bool isValid() const { return m_valid; }
    float inputStart() const { return m_a0; }
    float inputEnd() const { return m_a1; }
    // Output bounds as given to setRange (not their logarithms).
    float outputStart() const { return m_b0Given; }
    float outputEnd() const { return m_b1Given; }
    // Output units per input unit (in decades per input unit when logarithmic).
    float slope() const { return m_k; }

protected:
    virtual float linearMap(float x) const;
    virtual float logarithmicMap(float x) const;
    virtual float linearUnmap(float y) const;
    virtual float logarithmicUnmap(float y) const;
    virtual void setLinearRange(float a0, float a1, float b0, float b1);
    virtual void setLogarithmicRange(float a0, float a1, float b0, float b1);

    float m_a0 = 0.0f;
    float m_a1 = 1.0f;
    float m_b0 = 0.0f;  // log10 of the output start in logarithmic mode
    float m_b1 = 1.0f;  // log10 of the output end in logarithmic mode
    float m_k = 1.0f;
    float m_b0Given = 0.0f;
    float m_b1Given = 1.0f;
    bool m_valid = false;

private:
    using MapFn = float (CValueScale::*)(float) const;
    using RangeFn = void (CValueScale::*)(float, float, float, float);

    bool m_logarithmic;
    MapFn m_map;
    MapFn m_unmap;
    RangeFn m_setRange;
};

}  // namespace dsp
