\name{richness_summary}
\alias{richness_summary}
\alias{print.richnull_summary}
\alias{plot.richnull_summary}
\title{Observed species richness against its null distribution}
\description{
Runs \code{\link{null_richness}} and summarises, for every site and group, the null
distribution of its richness beside its exact distribution and the richness observed in
\code{comm}: the numbers of \code{richnull-batch --summary}.
}
\usage{
richness_summary(comm, groups = NULL, iterations = 10000, seed = NULL, exact = TRUE, \dots)

\method{print}{richnull_summary}(x, \dots)
\method{plot}{richnull_summary}(x, \dots)
}
\arguments{
  \item{comm, groups, iterations, seed}{as for \code{\link{null_richness}}.}
  \item{exact}{whether to add the columns of the exact null distribution. It takes at
    most 2147483647 individuals; a larger table needs \code{exact = FALSE}.}
  \item{\dots}{for \code{richness_summary}, further arguments to
    \code{\link{null_richness}}: \code{method} and \code{threads}, which the exact
    distribution shares its sizes over too; for \code{print}, to
    \code{\link{print.data.frame}}; for \code{plot}, to the first panel's
    \code{\link{plot.default}}.}
  \item{x}{a result of \code{richness_summary}.}
}
\details{
\code{mean} and \code{sd} (denominator \eqn{k - 1}) are over the \eqn{k} iterations;
\code{q025}, \code{median} and \code{q975} are quantiles of type 7, as
\code{\link{quantile}} computes them. \code{expected} and \code{expected_sd} are the exact
mean and standard deviation of the richness of a uniformly random subset of \code{size}
individuals, which is what a random placement gives every site and group (see
\code{\link{expected_richness}}). \code{z} is
\eqn{(observed - expected) / expected\_sd}{(observed - expected) / expected_sd};
\code{p_lower} and \code{p_upper} are the shares of iterations at most and at least the
observed richness, the observation counted as one more iteration:
\eqn{(k_{\le} + 1) / (k + 1)}{(k_le + 1) / (k + 1)} and
\eqn{(k_{\ge} + 1) / (k + 1)}{(k_ge + 1) / (k + 1)}, with their Monte Carlo standard errors
\code{p_lower_se} and \code{p_upper_se}, \eqn{\sqrt{p (1 - p) / k}}{sqrt(p (1 - p) / k)}.
A small \code{p_lower} means fewer species than random placement gives.

The exact columns come from the exact distribution of richness at each size (see
\code{\link{exact_distribution}}), by the same computation as \code{richnull-batch}:
\code{q025_exact}, \code{median_exact} and \code{q975_exact}, the smallest richness whose
cumulative probability reaches 0.025, 0.5 and 0.975; \code{p_lower_exact} and
\code{p_upper_exact}, \eqn{P(R \le observed)}{P(R <= observed)} and
\eqn{P(R \ge observed)}{P(R >= observed)}; \code{p_mid}, the mid-p value
\eqn{P(R < observed) + P(R = observed) / 2}{P(R < observed) + P(R = observed) / 2}; and
\code{ses_probit}, \eqn{\Phi^{-1}(p\_mid)}{qnorm(p_mid)}, a standardised effect size
that stays on the normal scale where \code{z} does not. These need no iterations and
carry no Monte Carlo error.

\code{plot} draws the two panels of \code{richnull-batch --plot} with base graphics:
richness against size, with the 2.5--97.5 \% range of every column's iterations and
their median (samples and groups in two colours), the exact expectation as a curve and
the observed richness as points; below it, one row per sample and group sorted by size,
with the range, the median, the exact expectation (a diamond) and the observed richness,
in red when it falls outside the range.
}
\value{
A data frame of class \code{richnull_summary} with one row per site, then per group, and
the columns \code{name}, \code{kind} (\code{"sample"} or \code{"group"}), \code{size}
(individuals), \code{observed} (species), \code{mean}, \code{sd}, \code{q025},
\code{median}, \code{q975}, \code{expected}, \code{expected_sd}, \code{z}, \code{p_lower},
\code{p_upper}, \code{p_lower_se}, \code{p_upper_se} and, with \code{exact = TRUE},
\code{q025_exact}, \code{median_exact}, \code{q975_exact}, \code{p_lower_exact},
\code{p_upper_exact}, \code{p_mid} and \code{ses_probit}, and \code{exact_error}, the
bound on the relative error of the row's exact probabilities (0 where they are exact up to
rounding). \code{NA} marks a value that is
undefined: the sd of a single iteration, \code{z} where \code{expected_sd} is 0.
Attributes \code{seed}, \code{method} and \code{iterations} say how it was made.
}
\seealso{\code{\link{null_richness}}, \code{\link{expected_richness}},
\code{\link{exact_distribution}}}
\examples{
comm <- matrix(c(5, 0, 2, 1,
                 3, 4, 0, 0,
                 0, 1, 6, 2,
                 2, 2, 1, 7),
               nrow = 4, byrow = TRUE,
               dimnames = list(paste0("plot", 1:4), c("Ach", "Agr", "Bri", "Fes")))
richness_summary(comm, groups = c("wet", "dry", "wet", "dry"), iterations = 500, seed = 7)

if (nzchar(system.file(package = "vegan"))) {  # vegan's data, without loading vegan
  data(BCI, BCI.env, package = "vegan")
  summary <- richness_summary(BCI, BCI.env$Habitat, iterations = 1000, seed = 1, threads = 2)
  columns <- c("name", "size", "observed", "expected", "p_lower_exact", "ses_probit")
  summary[summary$kind == "group", columns]
  plot(summary)
}
}
