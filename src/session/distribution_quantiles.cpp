#include "session/distribution_quantiles.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace halvik {
namespace {

constexpr int kMaxTerms = 400;
constexpr double kEpsilon = 1e-15;
constexpr double kTiny = 1e-300;

// Regularised lower incomplete gamma P(a, x): its series below a + 1, the continued fraction
// of the upper part above, where each converges fast.
double lower_gamma_regularised(double a, double x) {
    if (x <= 0) return 0;
    const double log_front = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1) {
        double term = 1.0 / a;
        double sum = term;
        for (int n = 1; n < kMaxTerms; ++n) {
            term *= x / (a + n);
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * kEpsilon) break;
        }
        return sum * std::exp(log_front);
    }
    // Lentz's method for the upper part Q(a, x).
    double b = x + 1 - a;
    double c = 1 / kTiny;
    double d = 1 / b;
    double h = d;
    for (int n = 1; n < kMaxTerms; ++n) {
        const double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < kEpsilon) break;
    }
    return 1 - std::exp(log_front) * h;
}

// Continued fraction of the incomplete beta function (Lentz's method).
double beta_fraction(double a, double b, double x) {
    const double qab = a + b;
    const double qap = a + 1;
    const double qam = a - 1;
    double c = 1;
    double d = 1 - qab * x / qap;
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m < kMaxTerms; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < kEpsilon) break;
    }
    return h;
}

// Regularised incomplete beta I_x(a, b).
double beta_regularised(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
    return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

double student_t_cdf(double t, int dof) {
    const double v = dof;
    const double tail = 0.5 * beta_regularised(v / 2, 0.5, v / (v + t * t));
    return t >= 0 ? 1 - tail : tail;
}

// The root of an increasing function between lo and hi, by bisection (the functions are smooth
// and the answers are wanted to a few parts in 1e12, so no faster scheme is needed).
template <typename Increasing>
double invert(Increasing cdf, double p, double lo, double hi) {
    while (cdf(hi) < p) hi *= 2;
    for (int i = 0; i < 200 && hi - lo > 1e-13 * std::max(1.0, std::fabs(hi)); ++i) {
        const double mid = 0.5 * (lo + hi);
        (cdf(mid) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

void check(double p, int dof) {
    if (!(p > 0 && p < 1) || dof < 1) {
        throw std::invalid_argument("quantile: p must lie in (0, 1) and dof be at least 1");
    }
}

}  // namespace

double student_t_quantile(double p, int dof) {
    check(p, dof);
    if (p == 0.5) return 0;
    if (p < 0.5) return -student_t_quantile(1 - p, dof);
    return invert([dof](double t) { return student_t_cdf(t, dof); }, p, 0.0, 16.0);
}

double chi_square_quantile(double p, int dof) {
    check(p, dof);
    const double k = dof;
    return invert([k](double x) { return lower_gamma_regularised(k / 2, x / 2); }, p, 0.0,
                  k + 10 * std::sqrt(2 * k) + 10);
}

}  // namespace halvik
