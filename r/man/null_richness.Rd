\name{null_richness}
\alias{null_richness}
\title{Null distribution of species richness by random placement of individuals}
\description{
Places all individuals of a community table at random over its sites, keeping every
species' abundance and every site's number of individuals exactly, and records the
species richness of every site and every group of sites after each placement.
}
\usage{
null_richness(comm, groups = NULL, iterations = 10000, seed = NULL,
              method = c("fast", "classic"), threads = NULL)
}
\arguments{
  \item{comm}{a matrix or data frame of counts of individuals, sites as rows and species
    as columns. Every cell must be a whole number of 0 or more.}
  \item{groups}{\code{NULL}, or a vector or factor with one entry per site: the group of
    each site, \code{NA} for a site in no group. The sites of a group need not be
    consecutive.}
  \item{iterations}{the number of placements.}
  \item{seed}{\code{NULL}, or the seed of the placements: for \code{"fast"} a whole
    number from 0 to \eqn{2^{53}}{2^53}, for \code{"classic"} the generator's first
    state word, from \eqn{-2^{31} + 1}{-2^31 + 1} to -1 (as the clock gives it; other
    words would all start the generator alike). With
    \code{NULL} it is drawn from R's random number stream, so that
    \code{\link{set.seed}} makes a run repeatable.}
  \item{method}{\code{"fast"}: an exact sampler on all threads, which fills every site
    with a uniformly random subset of the individuals of its size; \code{"classic"}:
    richnull's own placement and generator, on one thread.}
  \item{threads}{threads for the fast method; by default one per core. The results do
    not depend on it.}
}
\details{
The placements are those of the command line program \code{richnull-batch}: at the same
seed and method, on the same table written as its data file, it writes the same numbers.
The engine takes the sites group by group, in the order of the groups' labels (the
levels of \code{groups} as a factor), keeping their order within a group, and the sites
in no group last; the columns of the result are in the order of \code{comm}. A data file
for \code{richnull-batch} with the sites in that order gives the same columns.

Runs can be interrupted with Ctrl-C (the engine stops between blocks of 64 placements).
In an interactive session a run that lasts more than a second shows a text progress bar.
}
\value{
An integer matrix with one row per iteration and one column per site, then per group:
the number of species present after each placement. The column names are the row names
of \code{comm} (or the row numbers) followed by the group labels. Attributes \code{seed}
and \code{method} hold the seed and the method used.
}
\seealso{
\code{\link{richness_summary}} for the null distribution against the observed richness,
\code{\link{expected_richness}} for its exact expectation.
}
\examples{
comm <- matrix(c(5, 0, 2, 1,
                 3, 4, 0, 0,
                 0, 1, 6, 2,
                 2, 2, 1, 7),
               nrow = 4, byrow = TRUE,
               dimnames = list(paste0("plot", 1:4), c("Ach", "Agr", "Bri", "Fes")))
set.seed(1)
null <- null_richness(comm, groups = c("wet", "dry", "wet", "dry"), iterations = 200)
head(null)
attr(null, "seed")
colMeans(null)
}
