# Speed of null_richness() against vegan's r2dtable null models on vegan's BCI table,
# 10000 iterations each: the richness of every site under the same null model (fixed site
# and species totals), measured side by side in one run, the three interleaved round by
# round. Wall time is what a user waits for; CPU time adds up the threads.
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

wall <- cpu <- matrix(NA_real_, rounds, length(contenders), dimnames = list(NULL, names(contenders)))
for (round in seq_len(rounds)) {
  for (name in names(contenders)) {
    invisible(gc())
    time <- system.time(contenders[[name]]())
    wall[round, name] <- time[["elapsed"]]
    cpu[round, name] <- time[["user.self"]] + time[["sys.self"]]
  }
}

cat(sprintf("BCI: %d sites, %d species, %d individuals; %d iterations; %d rounds; null_richness on %d threads\n",
            nrow(BCI), ncol(BCI), sum(BCI), iterations, rounds, parallel::detectCores()))
cat(sprintf("%-10s %16s %16s %16s\n", "", "wall median (s)", "wall fastest (s)", "CPU median (s)"))
for (name in names(contenders)) {
  cat(sprintf("%-10s %16.3f %16.3f %16.3f\n", name, median(wall[, name]), min(wall[, name]), median(cpu[, name])))
}
# The fastest of vegan's two, each time.
ratio <- function(times, pick) min(apply(times[, -1, drop = FALSE], 2, pick)) / pick(times[, "richnull"])
cat(sprintf("richnull against the fastest of vegan's: %.1f times faster in wall time (medians), %.1f (fastest runs), %.1f in CPU time (medians)\n",
            ratio(wall, median), ratio(wall, min), ratio(cpu, median)))
