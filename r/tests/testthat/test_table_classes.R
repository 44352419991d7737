# Tables from Matrix and phyloseq give what the same counts as a plain matrix give.

test_that("a sparse Matrix is read as it is, with the same results and errors as the dense table", {
  skip_if_not_installed("Matrix")
  sparse <- Matrix::Matrix(small_comm, sparse = TRUE)
  expect_s4_class(sparse, "dgCMatrix")
  expect_identical(null_richness(sparse, small_groups, iterations = 100, seed = 6),
                   null_richness(small_comm, small_groups, iterations = 100, seed = 6))
  expect_identical(richness_summary(sparse, small_groups, iterations = 100, seed = 6),
                   richness_summary(small_comm, small_groups, iterations = 100, seed = 6))
  expect_identical(expected_richness(sparse), expected_richness(small_comm))
  # Other classes of the package: dense, triplet, integer-like patterns.
  for (other in list(Matrix::Matrix(small_comm, sparse = FALSE), methods::as(sparse, "TsparseMatrix"))) {
    expect_identical(null_richness(other, iterations = 20, seed = 6), null_richness(small_comm, iterations = 20, seed = 6))
  }
  # The first unusable cell row by row, as for a dense table; NA and values off the
  # diagonal of the storage order.
  bad <- small_comm
  bad[5, 2] <- -3
  bad[2, 6] <- 1.5
  for (table in list(bad, Matrix::Matrix(bad, sparse = TRUE))) {
    expect_identical(conditionMessage(error_of(null_richness(table))),
                     paste("comm, row 2, column 6 (site \"s2\", species \"F\"): 1.5 is not a whole number of",
                           "individuals: a richness null model places individuals, so cover, frequencies or",
                           "percentages cannot stand for them"))
  }
})

test_that("a sparse table far too large to make dense is placed from its cells", {
  skip_if_not_installed("Matrix")
  # 2000 sites x 1e6 species: 16 GB as a dense matrix of doubles, 10000 cells as it is;
  # every site holds 5 species of 3 individuals.
  cells <- 10000
  sparse <- Matrix::sparseMatrix(i = rep(seq_len(2000), length.out = cells), j = seq_len(cells) * 100,
                                 x = 3, dims = c(2000, 1e6))
  null <- null_richness(sparse, iterations = 3, seed = 1, threads = 2)
  expect_identical(dim(null), c(3L, 2000L))
  expect_identical(attr(null, "sizes"), rep(15, 2000))
  # Each site draws 15 of the individuals, each species has 3.
  expect_true(all(null >= 5 & null <= 15))
})

test_that("a table with far more sites than species warns that it may be transposed", {
  tall <- matrix(rpois(1200 * 3, 4), nrow = 1200)
  expect_warning(null_richness(tall, iterations = 2, seed = 1),
                 "comm has 1200 sites \\(rows\\) and only 3 species \\(columns\\): if its rows are species, give t\\(comm\\)")
  expect_no_warning(null_richness(t(tall)[, 1:60], iterations = 2, seed = 1))
})

# A phyloseq object of small_comm, taxa as rows or as columns, with its groups in
# sample_data.
phyloseq_of <- function(taxa_are_rows) {
  counts <- if (taxa_are_rows) t(small_comm) else small_comm
  samples <- data.frame(Habitat = small_groups, Depth = seq_len(6), row.names = rownames(small_comm))
  phyloseq::phyloseq(phyloseq::otu_table(counts, taxa_are_rows = taxa_are_rows), phyloseq::sample_data(samples))
}

test_that("phyloseq objects and otu_tables either way round give the plain table's results", {
  skip_if_not_installed("phyloseq")
  expected <- null_richness(small_comm, small_groups, iterations = 100, seed = 12)
  for (taxa_are_rows in c(TRUE, FALSE)) {
    physeq <- phyloseq_of(taxa_are_rows)
    expect_identical(null_richness(physeq, "Habitat", iterations = 100, seed = 12), expected)
    expect_identical(null_richness(phyloseq::otu_table(physeq), small_groups, iterations = 100, seed = 12), expected)
    expect_identical(richness_summary(physeq, "Habitat", iterations = 100, seed = 12),
                     richness_summary(small_comm, small_groups, iterations = 100, seed = 12))
    expect_identical(expected_richness(physeq), expected_richness(small_comm))
  }
  e <- error_of(null_richness(phyloseq_of(TRUE), "Site", iterations = 10))
  expect_identical(conditionMessage(e),
                   "groups = \"Site\" is not a variable of the sample_data of comm, which has: Habitat, Depth")
})

test_that("phyloseq's GlobalPatterns, 19216 taxa as rows, is placed with its sample types", {
  skip_if_not_installed("phyloseq")
  data("GlobalPatterns", package = "phyloseq", envir = environment())
  null <- null_richness(GlobalPatterns, "SampleType", iterations = 2, seed = 1, threads = 2)
  types <- levels(phyloseq::get_variable(GlobalPatterns, "SampleType"))
  expect_identical(colnames(null), c(phyloseq::sample_names(GlobalPatterns), types))
  expect_identical(attr(null, "sizes")[1:26], unname(as.double(phyloseq::sample_sums(GlobalPatterns))))
  expect_identical(sum(attr(null, "abund")), sum(phyloseq::sample_sums(GlobalPatterns)))
})
