# Speed of null_richness() against vegan's r2dtable null models on vegan's BCI table,
# 10000 iterations each: richness of every site under the same null model (fixed row and
# column totals), measured side by side in one run, the three interleaved round by round.
# Usage: Rscript r/bench/speed.R [ROUNDS]       (richnull and vegan installed; default 3 rounds)
suppressPackageStartupMessages({
  library(richnull)
  library(vegan)
})
data(BCI, package = "vegan")
rounds <- if (length(commandArgs(TRUE))) as.integer(commandArgs(TRUE)[1]) else 3L
iterations <- 10000

contenders <- list(
  richnull = function() null_richness(BCI, iterations = iterations),
  oecosimu = function() oecosimu(BCI, specnumber, "r2dtable", nsimul = iterations),
  simulate = function() {
    tables <- simulate(nullmodel(BCI, "r2dtable"), iterations)
    apply(tables, 3, function(x) rowSums(x > 0))
  }
)

seconds <- matrix(NA_real_, rounds, length(contenders), dimnames = list(NULL, names(contenders)))
for (round in seq_len(rounds)) {
  for (name in names(contenders)) {
    invisible(gc())
    seconds[round, name] <- system.time(contenders[[name]]())[["elapsed"]]
  }
}

cat(sprintf("BCI: %d sites, %d species, %d individuals; %d iterations; %d rounds; null_richness on %d threads\n",
            nrow(BCI), ncol(BCI), sum(BCI), iterations, rounds, parallel::detectCores()))
cat(sprintf("%-10s %12s %12s\n", "", "median (s)", "fastest (s)"))
for (name in names(contenders)) {
  cat(sprintf("%-10s %12.3f %12.3f\n", name, median(seconds[, name]), min(seconds[, name])))
}
vegan_median <- min(apply(seconds[, -1, drop = FALSE], 2, median))
vegan_fastest <- min(seconds[, -1])
cat(sprintf("richnull against the fastest of vegan's: %.1f times faster (medians), %.1f (fastest runs)\n",
            vegan_median / median(seconds[, "richnull"]), vegan_fastest / min(seconds[, "richnull"])))
