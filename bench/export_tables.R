# Writes the community tables of bench/exact_scale.sh as richnull-batch reads them, from
# Debian's R packages: vegan's Barro Colorado Island census (50 plots, 225 species) with
# its 5 habitats, the same with every count times 1024, and phyloseq's soilrep (56
# samples, 16825 taxa) with its Treatment groups and GlobalPatterns (26 samples, 19216
# taxa) with its SampleType groups.
#   Rscript bench/export_tables.R FOLDER
args <- commandArgs(trailingOnly = TRUE)
folder <- args[1]
dir.create(folder, showWarnings = FALSE, recursive = TRUE)

write_pair <- function(name, comm, groups) {
  write.csv(comm, file.path(folder, paste0(name, ".csv")))
  write.csv(data.frame(sample = rownames(comm), group = groups),
            file.path(folder, paste0(name, "-groups.csv")), row.names = FALSE)
}

suppressPackageStartupMessages(library(vegan))
data(BCI, BCI.env)
write_pair("bci", BCI, as.character(BCI.env$Habitat))
write_pair("bci1024", BCI * 1024, as.character(BCI.env$Habitat))

# Samples as rows, whichever way the phyloseq object holds its taxa.
samples_by_taxa <- function(physeq) {
  counts <- as(phyloseq::otu_table(physeq), "matrix")
  if (phyloseq::taxa_are_rows(physeq)) counts <- t(counts)
  counts[, colSums(counts) > 0, drop = FALSE]
}
suppressPackageStartupMessages(library(phyloseq))
data(soilrep, GlobalPatterns)
write_pair("soilrep", samples_by_taxa(soilrep), as.character(sample_data(soilrep)$Treatment))
write_pair("globalpatterns", samples_by_taxa(GlobalPatterns),
           as.character(sample_data(GlobalPatterns)$SampleType))
