\name{expected_richness}
\alias{expected_richness}
\title{Exact expectation and standard deviation of species richness}
\description{
The exact mean and standard deviation of the number of species in a uniformly random
subset of the individuals of a community table, for subsets of the given sizes.
}
\usage{
expected_richness(comm, size = NULL)
}
\arguments{
  \item{comm}{the community table, in any of the forms \code{\link{null_richness}} takes;
    only the species' totals matter.}
  \item{size}{whole numbers of individuals, from 0 to the total in \code{comm}; by
    default the number of individuals of each site.}
}
\details{
With \eqn{N} individuals, \eqn{a_s} of species \eqn{s}, the expectation for a subset of
\eqn{n} individuals is \eqn{\sum_s 1 - C(N - a_s, n) / C(N, n)}{sum over s of
1 - C(N - a_s, n) / C(N, n)}, and the variance adds the covariances
\eqn{C(N - a_s - a_t, n) / C(N, n) - P(s absent) P(t absent)}{C(N - a_s - a_t, n) / C(N,
n) - P(s absent) P(t absent)} of every two species. Both are computed from sums of
logarithms of exact quotients, so that nothing overflows and the expectation keeps about
15 significant digits. This is the rarefaction of the pooled table: what a random
placement gives each site of that size.
}
\value{
A data frame with the columns \code{size}, \code{expected} and \code{expected_sd}, one row per
size; a first column \code{name} holds the site names when \code{size} is \code{NULL},
or the names of \code{size} when it has them.
}
\seealso{\code{\link{richness_summary}}, \code{\link{exact_distribution}} for the whole
distribution}
\examples{
comm <- matrix(c(5, 0, 2, 1,
                 3, 4, 0, 0,
                 0, 1, 6, 2,
                 2, 2, 1, 7),
               nrow = 4, byrow = TRUE,
               dimnames = list(paste0("plot", 1:4), c("Ach", "Agr", "Bri", "Fes")))
expected_richness(comm)
expected_richness(comm, size = c(1, 10, 36))

if (nzchar(system.file(package = "vegan"))) {  # vegan's data, without loading vegan
  data(BCI, package = "vegan")
  # The rarefaction of the pooled table at each plot's size.
  head(expected_richness(BCI))
}
}
