// crossover_elliptic.h: the elliptic-function routines behind the crossover's
// filter design, all in double precision.
//
//   ellipticK         complete elliptic integral of the first kind K(k),
//                     by the arithmetic-geometric mean
//   jacobiSnCnDn      Jacobi sn, cn, dn of (u, k), by the descending AGM
//   ellipticF1        F(arctan x, k) by Bulirsch's el1 with the
//                     complementary modulus kc = sqrt(1 - k^2)
//   ellipticDegreeModulus
//                     the selectivity modulus k1 an elliptic low-pass of
//                     order n reaches for modulus k (degree equation, nomes)
//
// k is always the modulus (not the parameter m = k^2).
#pragma once

namespace dsp {

double ellipticK(double k);

struct JacobiValues {
    double sn;
    double cn;
    double dn;
};
JacobiValues jacobiSnCnDn(double u, double k);

// F(arctan x, k), with the complementary modulus kc = sqrt(1 - k^2) passed
// directly (that is how the design has it at hand).
double ellipticF1(double x, double kc);

// k1 with n * K(k') / K(k) = K(k1') / K(k1): for a selectivity k and order n
// the largest k1 = eps_p / eps_s the order reaches. 0 < k < 1, n >= 1.
double ellipticDegreeModulus(int n, double k);

}  // namespace dsp
