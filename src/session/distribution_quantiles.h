#pragma once
// Quantiles of the Student t and chi-square distributions, for the confidence intervals of a
// shot group's statistics.

namespace halvik {

// The t value below which a fraction `p` (0 < p < 1) of Student's t with `dof` degrees of
// freedom lies; 0.975 gives the half-width factor of a two-sided 95 % interval.
double student_t_quantile(double p, int dof);
// The value below which a fraction `p` of the chi-square distribution with `dof` degrees of
// freedom lies.
double chi_square_quantile(double p, int dof);

}  // namespace halvik
