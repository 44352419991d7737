# A community table as the engine takes it, whatever the user hands over: its margins
# (the individuals of each site and of each species), the observed richness of each site
# and group, the names, and the groups. Dense tables and sparse Matrix tables are read
# cell by cell in place, never copied into another layout.

# comm: the user's object; groups: as the user gave it, or a sample_data variable's name
# for phyloseq objects. Returns list(counts, sites, species, groups), counts a numeric
# matrix or a sparse Matrix of sites x species, checked cell by cell.
community_of <- function(comm, groups, call) UseMethod("community_of")

community_of.default <- function(comm, groups, call) {
  stop_input(paste("comm must be a numeric matrix, a data frame of counts of individuals, a sparse Matrix,",
                   "or a phyloseq object or otu_table; sites as rows and species as columns"), call)
}

community_of.data.frame <- function(comm, groups, call) {
  numeric <- vapply(comm, is.numeric, logical(1))
  if (!all(numeric)) {
    j <- which(!numeric)[1]
    stop_input(sprintf(paste("comm, column %d (\"%s\") is of class %s: comm must hold",
                             "counts of individuals only, sites as rows and species as columns"),
                       j, names(comm)[j], class(comm[[j]])[1]), call)
  }
  community_of.matrix(as.matrix(comm), groups, call)
}

community_of.matrix <- function(comm, groups, call) {
  if (!is.numeric(comm)) community_of.default(comm, groups, call)
  dense_table(comm, groups, call)
}

# Matrix's classes, sparse or dense: read as a column-compressed matrix of doubles,
# which keeps a sparse table sparse.
community_of.Matrix <- function(comm, groups, call) {
  if (!requireNamespace("Matrix", quietly = TRUE)) {
    stop_input("comm is a Matrix, and reading it needs the Matrix package: install.packages(\"Matrix\")", call)
  }
  sparse_table(comm, groups, call)
}

# phyloseq's otu_table: taxa as rows or columns, as its taxa_are_rows says.
community_of.otu_table <- function(comm, groups, call) {
  counts <- methods::as(comm, "matrix")
  if (phyloseq::taxa_are_rows(comm)) counts <- t(counts)
  dense_table(counts, groups, call, transposable = FALSE)
}

# A phyloseq object: its otu_table, and groups may name a variable of its sample_data.
community_of.phyloseq <- function(comm, groups, call) {
  if (is.character(groups) && length(groups) == 1 && phyloseq::nsamples(comm) != 1) {
    variables <- phyloseq::sample_variables(comm)
    if (!groups %in% variables) {
      stop_input(sprintf("groups = \"%s\" is not a variable of the sample_data of comm, which has: %s",
                         groups, paste(variables, collapse = ", ")), call)
    }
    groups <- phyloseq::get_variable(comm, groups)
  }
  community_of.otu_table(phyloseq::otu_table(comm), groups, call)
}

# Names of the sites and species; their numbers where the table has none.
table_names <- function(names, n) if (is.null(names)) as.character(seq_len(n)) else names

# Stops at the first unusable cell in reading order (row by row), naming its row, column,
# site and species; rows, columns and values are those of the unusable cells only.
check_cells <- function(rows, columns, values, sites, species, call) {
  if (length(values) == 0) return(invisible())
  first <- order(rows, columns)[1]
  value <- values[first]
  problem <- if (is.na(value)) {
    "is missing: every cell must be a count of individuals"
  } else if (value < 0) {
    "is negative: a count of individuals is 0 or more"
  } else if (value > .Machine$integer.max) {
    sprintf("is more individuals than a cell can hold (at most %d)", .Machine$integer.max)
  } else {
    paste("is not a whole number of individuals: a richness null model places individuals,",
          "so cover, frequencies or percentages cannot stand for them")
  }
  stop_input(sprintf("comm, row %d, column %d (site \"%s\", species \"%s\"): %s %s",
                     rows[first], columns[first], sites[rows[first]], species[columns[first]],
                     format(value, digits = 15), problem), call)
}

unusable <- function(values) is.na(values) | values < 0 | values != floor(values) | values > .Machine$integer.max

dense_table <- function(counts, groups, call, transposable = TRUE) {
  check_shape(counts, call, transposable)
  sites <- table_names(rownames(counts), nrow(counts))
  species <- table_names(colnames(counts), ncol(counts))
  bad <- which(unusable(counts), arr.ind = TRUE)
  check_cells(bad[, 1], bad[, 2], counts[bad], sites, species, call)
  list(counts = counts, sites = sites, species = species, groups = groups)
}

sparse_table <- function(comm, groups, call) {
  counts <- methods::as(methods::as(methods::as(comm, "CsparseMatrix"), "generalMatrix"), "dMatrix")
  check_shape(counts, call, transposable = TRUE)
  sites <- table_names(rownames(counts), nrow(counts))
  species <- table_names(colnames(counts), ncol(counts))
  bad <- which(unusable(counts@x))
  columns <- findInterval(bad - 1, counts@p, left.open = FALSE, rightmost.closed = FALSE)
  check_cells(counts@i[bad] + 1, columns, counts@x[bad], sites, species, call)
  list(counts = counts, sites = sites, species = species, groups = groups)
}

check_shape <- function(counts, call, transposable) {
  if (nrow(counts) == 0) stop_input("comm has no sites (rows)", call)
  if (ncol(counts) == 0) stop_input("comm has no species (columns)", call)
  # Sequencing tables usually come with taxa as rows: many more rows than columns.
  if (transposable && nrow(counts) >= 1000 && nrow(counts) > 20 * ncol(counts)) {
    warning(simpleWarning(sprintf(paste("comm has %d sites (rows) and only %d species (columns):",
                                        "if its rows are species, give t(comm)"),
                                  nrow(counts), ncol(counts)), call))
  }
}

# The margins the engine takes and the observed richness, from a dense or sparse table:
# sizes of the sites, abundances of the species, richness of the sites, and, given a
# vector of group indexes (NA for none), richness and sizes of the groups.
table_margins <- function(counts, index, labels) {
  sparse <- !is.matrix(counts)
  row_sums <- if (sparse) Matrix::rowSums else rowSums
  col_sums <- if (sparse) Matrix::colSums else colSums
  present <- counts > 0
  grouped <- which(!is.na(index))
  group_counts <- if (!length(labels)) {
    NULL
  } else if (sparse) {
    Matrix::sparseMatrix(i = index[grouped], j = grouped, x = 1, dims = c(length(labels), nrow(counts))) %*% counts
  } else {
    rowsum(counts[grouped, , drop = FALSE], index[grouped], reorder = TRUE)
  }
  list(site_sizes = as.vector(row_sums(counts)), abund = as.vector(col_sums(counts)),
       site_richness = as.integer(as.vector(row_sums(present))),
       group_sizes = if (length(labels)) as.vector(row_sums(group_counts)) else numeric(),
       group_richness = if (length(labels)) as.integer(as.vector(row_sums(group_counts > 0))) else integer())
}

# The cells of a dense or sparse table that hold individuals, as the engine takes them:
# site and species indexes from 0, and the counts.
table_cells <- function(counts) {
  if (is.matrix(counts)) {
    filled <- which(counts != 0)
    return(list(sites = as.integer((filled - 1) %% nrow(counts)), species = as.integer((filled - 1) %/% nrow(counts)),
                counts = as.double(counts[filled])))
  }
  list(sites = counts@i, species = rep(seq_len(ncol(counts)) - 1L, diff(counts@p)), counts = counts@x)
}
