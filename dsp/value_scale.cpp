/*
 * Reduces a pair of ranges to one offset and slope, which mapping applies and unmapping inverts.
 * The range setters compute these and decide validity; map() and unmap() check that flag before
 * they go through the pointers picked at construction. Logarithmic mode runs the same line on
 * log10 of the output bounds.
 */
#include "dsp/value_scale.h"

#include <cmath>

namespace dsp {

CValueScale::CValueScale(float a0, float a1, float b0, float b1, int logarithmic)
    : m_logarithmic(logarithmic != 0),
      m_map(m_logarithmic ? &CValueScale::logarithmicMap : &CValueScale::linearMap),
      m_unmap(m_logarithmic ? &CValueScale::logarithmicUnmap : &CValueScale::linearUnmap),
      m_setRange(m_logarithmic ? &CValueScale::setLogarithmicRange : &CValueScale::setLinearRange) {
    // Virtual dispatch is not active yet inside the constructor; a derived
    // class re-applies its range after construction if it needs to.
    (this->*m_setRange)(a0, a1, b0, b1);
}

float CValueScale::map(const float* value) const {
    if (!m_valid) {
        // The bound as given, because m_b0 holds a logarithm in logarithmic mode.
        return m_b0Given;
    }
    return (this->*m_map)(*value);
}

float CValueScale::unmap(const float* value) const {
    if (!m_valid) {
        return m_a0;
    }
    return (this->*m_unmap)(*value);
}

void CValueScale::setRange(float a0, float a1, float b0, float b1) {
    (this->*m_setRange)(a0, a1, b0, b1);
}

float CValueScale::linearMap(float x) const { return (x - m_a0) * m_k + m_b0; }

// With 0 .. 1 onto 1 .. 100, m_b0 is 0 and m_k is 2, so 0.5 gives 10^1 = 10.
float CValueScale::logarithmicMap(float x) const {
    return std::pow(10.0f, (x - m_a0) * m_k + m_b0);
}

float CValueScale::linearUnmap(float y) const { return (y - m_b0) / m_k + m_a0; }

// Needs y above zero, since log10 is not finite otherwise.
float CValueScale::logarithmicUnmap(float y) const { return (std::log10(y) - m_b0) / m_k + m_a0; }

void CValueScale::setLinearRange(float a0, float a1, float b0, float b1) {
    m_a0 = a0;
    m_a1 = a1;
    m_b0 = b0;
    m_b1 = b1;
    m_b0Given = b0;
    m_b1Given = b1;
    m_k = (b1 - b0) / (a1 - a0);
    // A zero slope cannot be inverted, an infinite one (a1 == a0) maps nothing.
    m_valid = std::isfinite(a0) && std::isfinite(a1) && std::isfinite(b0) && std::isfinite(b1) &&
              std::isfinite(m_k) && m_k != 0.0f;
}

void CValueScale::setLogarithmicRange(float a0, float a1, float b0, float b1) {
    m_a0 = a0;
    m_a1 = a1;
    m_b0Given = b0;
    m_b1Given = b1;
    const bool positive = b0 > 0.0f && b1 > 0.0f;
    // Bounds at or below zero have no usable logarithm; 0 stands in, and the positive flag below
    // marks the scale invalid.
    m_b0 = positive ? std::log10(b0) : 0.0f;
    m_b1 = positive ? std::log10(b1) : 0.0f;
    m_k = (m_b1 - m_b0) / (a1 - a0);
    m_valid = positive && std::isfinite(a0) && std::isfinite(a1) && std::isfinite(m_b0) &&
              std::isfinite(m_b1) && std::isfinite(m_k) && m_k != 0.0f;
}

}  // namespace dsp
