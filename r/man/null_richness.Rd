\name{null_richness}
\alias{null_richness}
\alias{print.richnull_null}
\alias{summary.richnull_null}
\alias{plot.richnull_null}
\title{Null distribution of species richness by random placement of individuals}
\description{
Places all individuals of a community table at random over its sites, keeping every
species' abundance and every site's number of individuals exactly, and records the
species richness of every site and every group of sites after each placement.
}
\usage{
null_richness(comm, groups = NULL, iterations = 10000, seed = NULL,
              method = c("fast", "classic"), threads = NULL)

\method{print}{richnull_null}(x, rows = 6, \dots)
\method{summary}{richnull_null}(object, exact = TRUE, threads = NULL, \dots)
\method{plot}{richnull_null}(x, \dots)
}
\arguments{
  \item{comm}{the community table, sites as rows and species as columns: a matrix or data
    frame of counts of individuals, a matrix of package \pkg{Matrix} (a sparse
    \code{dgCMatrix} is read as it is, never made dense), or a \pkg{phyloseq} object or
    \code{otu_table}, whose \code{taxa_are_rows} says which way it lies. Every cell must be
    a whole number of 0 or more. A table of 1000 rows or more and over 20 times as many
    rows as columns draws a warning: its rows may be species, and \code{t(comm)} the
    table meant.}
  \item{groups}{\code{NULL}, or a vector or factor with one entry per site: the group of
    each site, \code{NA} (or a factor's \code{NA} level) for a site in no group. The sites
    of a group need not be consecutive. For a phyloseq object, the name of a variable of
    its \code{sample_data}, such as \code{"SampleType"}.}
  \item{iterations}{the number of placements.}
  \item{seed}{\code{NULL}, or the seed of the placements, as a number or as the text of
    its digits (numbers are exact only up to \eqn{2^{53}}{2^53}): for \code{"fast"} a
    whole number from 0 to \eqn{2^{64} - 1}{2^64 - 1}, for \code{"classic"} the
    generator's first state word, from \eqn{-2^{31} + 1}{-2^31 + 1} to -1 (other words
    would all start the generator alike). With \code{NULL} it is drawn from R's random
    number stream, so that \code{\link{set.seed}} makes a run repeatable.}
  \item{method}{\code{"fast"}: an exact sampler on all threads, which fills every site
    with a uniformly random subset of the individuals of its size, for tables of any
    size; \code{"classic"}: richnull's own placement and generator, on one thread, within
    richnull's limits (700 sites, 6000 species, 8333333 individuals).}
  \item{threads}{threads for the fast method and, in \code{summary}, for the exact
    distribution's sizes; by default one per core. The results do not depend on it.}
  \item{x, object}{a result of \code{null_richness}.}
  \item{rows}{the number of iterations \code{print} shows.}
  \item{exact}{whether the summary has the columns of the exact distribution; see
    \code{\link{richness_summary}}.}
  \item{\dots}{further arguments, unused.}
}
\details{
The placements are those of the command line program \code{richnull-batch}: at the same
seed and method, the same table with the same groups gives the same numbers in every
column of the same name. Both take the groups in the order of their first appearance among
the sites, each group's sites in table order and the sites in no group last; the result
shows the sites in the order of \code{comm}, then the groups, in the order of the levels
when \code{groups} is a factor and else in the order of their first appearance. The fast
method plans its strategy within a quarter of the memory, as \code{richnull-batch} does
unless given \option{--memory}.

A result that would take more than a quarter of the memory is refused before it is made,
with its size; \code{richnull-batch} writes results of any size to a file.

Runs can be interrupted with Ctrl-C (the engine stops between blocks of 64 placements).
In an interactive session a run that lasts more than a second shows a text progress bar.
}
\value{
An object of class \code{richnull_null}: an integer matrix with one row per iteration and
one column per site, then per group, holding the number of species present after each
placement. The column names are the row names of \code{comm} (or the row numbers)
followed by the group labels. Its attributes: \code{seed}, the seed as the text of all its
digits, which given back as \code{seed} repeats the run; \code{method}; \code{kind},
\code{"sample"} or \code{"group"} for each column; \code{sizes} and \code{observed}, the
individuals and the observed richness of each column; \code{abund}, the individuals of
each species.

\code{print} shows the dimensions, method, seed and the first rows; \code{summary} gives
the data frame of \code{\link{richness_summary}}; \code{plot} draws the summary's two
panels (see \code{\link{plot.richnull_summary}}).
}
\seealso{
\code{\link{richness_summary}} for the null distribution against the observed richness,
\code{\link{expected_richness}} and \code{\link{exact_distribution}} for its exact
expectation and distribution.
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
null
colMeans(null)

if (nzchar(system.file(package = "vegan"))) {  # vegan's data, without loading vegan
  data(dune, dune.env, package = "vegan")
  null <- null_richness(dune, dune.env$Management, iterations = 1000, seed = 1, threads = 2)
  print(null, rows = 3)
  plot(null)
}
}
