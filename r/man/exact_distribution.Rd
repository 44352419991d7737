\name{exact_distribution}
\alias{exact_distribution}
\title{Exact null distribution of species richness}
\description{
The probability of every richness in a uniformly random subset of the individuals of a
community table, for subsets of the given sizes: the distribution that random placement
gives a site or group of that size, without any placement.
}
\usage{
exact_distribution(comm, sizes = NULL, threads = NULL)
}
\arguments{
  \item{comm}{the community table, in any of the forms \code{\link{null_richness}} takes;
    only the species' totals matter. It may hold at most 2147483647 individuals.}
  \item{sizes}{whole numbers of individuals, from 0 to the total in \code{comm}; by
    default the number of individuals of each site.}
  \item{threads}{threads over which the sizes are shared out when they are computed one by
    one; by default one per core. The probabilities do not depend on it.}
}
\details{
The distribution comes from one pass over the species, the most abundant first, that
mixes each species in with the hypergeometric weights of the individuals a subset draws
from it; every term is positive, so the probabilities keep about 14 significant digits
without logarithms. Probabilities below about \eqn{10^{-300}}{1e-300} may come out as 0.
It is the computation behind the exact columns of \code{\link{richness_summary}} and
\code{richnull-batch --pmf}.
}
\value{
A data frame in long form with the columns \code{size}, \code{richness} (0 to the number
of species with individuals) and \code{probability}, one row per size and richness, the
sizes in the order given; a first column \code{name} holds the site names when
\code{sizes} is \code{NULL}, or the names of \code{sizes} when it has them.
}
\seealso{\code{\link{expected_richness}} for its mean and standard deviation,
\code{\link{richness_summary}}}
\examples{
comm <- matrix(c(5, 0, 2, 1,
                 3, 4, 0, 0,
                 0, 1, 6, 2,
                 2, 2, 1, 7),
               nrow = 4, byrow = TRUE,
               dimnames = list(paste0("plot", 1:4), c("Ach", "Agr", "Bri", "Fes")))
pmf <- exact_distribution(comm, sizes = c(small = 3, large = 20))
pmf
tapply(pmf$probability * pmf$richness, pmf$name, sum)
expected_richness(comm, size = c(small = 3, large = 20))
}
