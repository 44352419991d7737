\name{richness_summary}
\alias{richness_summary}
\title{Observed species richness against its null distribution}
\description{
Runs \code{\link{null_richness}} and summarises, for every site and group, the null
distribution of its richness beside the exact expectation and the richness observed in
\code{comm}.
}
\usage{
richness_summary(comm, groups = NULL, iterations = 10000, seed = NULL, ...)
}
\arguments{
  \item{comm, groups, iterations, seed}{as for \code{\link{null_richness}}.}
  \item{\dots}{further arguments to \code{\link{null_richness}}: \code{method} and
    \code{threads}.}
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
\eqn{(k_{\ge} + 1) / (k + 1)}{(k_ge + 1) / (k + 1)}. A small \code{p_lower} means fewer
species than random placement gives.
}
\value{
A data frame with one row per site, then per group, and the columns \code{name},
\code{size} (individuals), \code{observed} (species), \code{mean}, \code{sd},
\code{q025}, \code{median}, \code{q975}, \code{expected}, \code{expected_sd}, \code{z},
\code{p_lower} and \code{p_upper}. \code{NA} marks a value that is undefined: the sd of a
single iteration, \code{z} where \code{expected_sd} is 0. Attributes \code{seed} and
\code{method} hold the seed and the method used.
}
\seealso{\code{\link{null_richness}}, \code{\link{expected_richness}}}
\examples{
comm <- matrix(c(5, 0, 2, 1,
                 3, 4, 0, 0,
                 0, 1, 6, 2,
                 2, 2, 1, 7),
               nrow = 4, byrow = TRUE,
               dimnames = list(paste0("plot", 1:4), c("Ach", "Agr", "Bri", "Fes")))
richness_summary(comm, groups = c("wet", "dry", "wet", "dry"), iterations = 500, seed = 7)
}
