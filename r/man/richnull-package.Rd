\name{richnull-package}
\alias{richnull-package}
\alias{richnull}
\docType{package}
\title{Null distributions of species richness by random placement of individuals}
\description{
richnull places all individuals of a community table at random over its sites many times,
keeping every species' abundance and every site's number of individuals exactly, and
reports the richness of every site and group of sites after each placement: the null
distribution against which observed richness is judged, beside its exact expectation and
exact distribution. The package is a peer of the command line programs \code{richnull}
and \code{richnull-batch}: the same engine, the same numbers at the same seed.
}
\details{
\describe{
  \item{\code{\link{null_richness}}}{the placements: a matrix of class
    \code{richnull_null} with one row per iteration and one column per site and group,
    with \code{print}, \code{summary} and \code{plot} methods.}
  \item{\code{\link{richness_summary}}}{observed richness against the null and exact
    distributions, with Monte Carlo and exact p-values: a data frame of class
    \code{richnull_summary} with \code{print} and \code{plot} methods.}
  \item{\code{\link{expected_richness}}}{the exact mean and standard deviation of richness
    at any size: the rarefaction of the pooled table.}
  \item{\code{\link{exact_distribution}}}{the exact probabilities of every richness at any
    size.}
}
Tables come as matrices, data frames, matrices of package \pkg{Matrix} (sparse ones
stay sparse) or \pkg{phyloseq} objects; the fast method takes tables of any size, on all
cores, with results that do not depend on the number of threads. The vignette
\code{vignette("richnull-vegan", package = "richnull")} sets the package beside
\pkg{vegan}'s null models on vegan's and phyloseq's data sets.
}
\seealso{\code{\link{null_richness}}, \code{\link{richness_summary}}}
\examples{
if (nzchar(system.file(package = "vegan"))) {  # vegan's data, without loading vegan
  data(mite, mite.env, package = "vegan")
  summary <- richness_summary(mite, mite.env$Topo, iterations = 500, seed = 3, threads = 2)
  summary[summary$kind == "group", ]
}
}
\keyword{package}
