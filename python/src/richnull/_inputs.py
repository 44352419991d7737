"""Community tables as Python users hold them, turned into the core's table by their
non-zero cells, without ever making a dense copy of a sparse table."""

import numbers
import sys

import numpy as np
import pandas as pd
import scipy.sparse

from . import _core

# Integers beyond this lose units on the way to the core's doubles.
_MAX_EXACT = 2**53


class Community:
    """The core's table with the labels of its columns as the user gave them: the samples,
    then the groups."""

    def __init__(self, table, sample_labels, group_labels):
        self.table = table
        self.sample_labels = list(sample_labels)
        self.group_labels = list(group_labels)

    @property
    def labels(self):
        return self.sample_labels + self.group_labels


def _loaded_type(module, name):
    """The type module.name if the module is loaded, else None: a table of that type can
    only come from a loaded module, and importing anndata or biom-format to learn that a
    table is not theirs would cost a user without them a third of a second."""
    loaded = sys.modules.get(module)
    return getattr(loaded, name, None) if loaded is not None else None


_PRESENCE = "counts are True and False: richness nulls need counts of individuals, not presence and absence"


class _BadCell(Exception):
    """A cell that the core cannot take as a double: its row and column in the matrix and
    its value, and why."""

    def __init__(self, row, col, value, reason):
        super().__init__()
        self.row, self.col, self.value, self.reason = row, col, value, reason


def _numeric_values(values, rows, cols):
    """values (one per cell) as float64. Whether they are whole numbers of 0 or more is the
    core's to check, so that every message about a count is worded in one place."""
    kind = values.dtype.kind
    if kind in "iu":
        too_large = np.flatnonzero(values > _MAX_EXACT)
        if too_large.size:
            k = too_large[0]
            raise _BadCell(rows[k], cols[k], values[k],
                           f"is more individuals than a count holds exactly here (at most {_MAX_EXACT})")
        return values.astype(np.float64)
    if kind == "f":
        return values.astype(np.float64, copy=False)
    if kind == "b":
        raise ValueError(_PRESENCE)
    as_numbers = pd.to_numeric(pd.Series(values, dtype=object), errors="coerce").to_numpy(dtype=np.float64)
    wrong = np.flatnonzero(np.isnan(as_numbers) & ~pd.isna(values))
    if wrong.size:
        k = wrong[0]
        raise _BadCell(rows[k], cols[k], values[k], "is not a number of individuals")
    return as_numbers


def _cells(matrix):
    """Row, column and value (float64) of every non-zero cell of a 2-D array, a sparse
    matrix or a DataFrame."""
    if scipy.sparse.issparse(matrix):
        coo = matrix.tocoo(copy=False)
        return coo.row, coo.col, _numeric_values(coo.data, coo.row, coo.col)
    if isinstance(matrix, pd.DataFrame):
        if any(pd.api.types.is_bool_dtype(t) for t in matrix.dtypes):
            raise ValueError(_PRESENCE)
        numeric = all(pd.api.types.is_numeric_dtype(t) and not pd.api.types.is_bool_dtype(t) for t in matrix.dtypes)
        matrix = matrix.to_numpy(dtype=np.float64, na_value=np.nan) if numeric else matrix.to_numpy(dtype=object)
    array = np.asarray(matrix)
    if array.ndim != 2:
        raise ValueError(f"counts must be a 2-D table, not an array of {array.ndim} dimensions")
    if array.dtype.kind == "O":
        flat = array.ravel()
        array = _numeric_values(flat, *np.divmod(np.arange(flat.size), max(array.shape[1], 1))).reshape(array.shape)
    rows, cols = np.nonzero(array)
    return rows, cols, _numeric_values(array[rows, cols], rows, cols)


def _names(labels):
    """Labels as the core takes names: a numpy array of text as it is (biom-format keeps its
    ids so), numbers as such an array, else a list of the labels' own str objects, so that
    tens of thousands of taxa do not become as many new Python objects."""
    if isinstance(labels, range):
        labels = np.arange(labels.start, labels.stop, labels.step).astype(str)
    if isinstance(labels, np.ndarray) and labels.dtype.kind == "U" and labels.ndim == 1:
        return labels if labels.dtype.isnative else labels.astype(labels.dtype.newbyteorder("="))
    return [label if isinstance(label, str) else str(label) for label in labels]


def _oriented(counts, samples_axis):
    """The counts' matrix, the labels of its samples (a list) and taxa (a sequence), the samples' metadata (a
    DataFrame or None) and the axis of the samples."""
    biom_table = _loaded_type("biom", "Table")
    anndata = _loaded_type("anndata", "AnnData")
    if biom_table is not None and isinstance(counts, biom_table):
        # biom-format keeps taxa ("observations") as rows.
        axis = 1 if samples_axis is None else samples_axis
        sample_axis_name = "sample" if axis == 1 else "observation"
        samples = list(counts.ids(sample_axis_name))
        taxa = counts.ids("observation" if axis == 1 else "sample")
        has_metadata = counts.metadata(axis=sample_axis_name) is not None
        metadata = counts.metadata_to_dataframe(sample_axis_name) if has_metadata else None
        return counts.matrix_data, samples, taxa, metadata, axis
    if anndata is not None and isinstance(counts, anndata):
        axis = 0 if samples_axis is None else samples_axis
        samples, taxa, metadata = counts.obs_names, counts.var_names, counts.obs
        if axis == 1:
            samples, taxa, metadata = taxa, samples, counts.var
        samples = list(samples)
        return counts.X, samples, taxa, metadata, axis
    axis = 0 if samples_axis is None else samples_axis
    if isinstance(counts, pd.DataFrame):
        samples, taxa = counts.index, counts.columns
        if axis == 1:
            samples, taxa = taxa, samples
        samples = list(samples)
        sparse = len(counts.columns) > 0 and all(isinstance(t, pd.SparseDtype) for t in counts.dtypes)
        return counts.sparse.to_coo() if sparse else counts, samples, taxa, None, axis
    if scipy.sparse.issparse(counts) or isinstance(counts, np.ndarray):
        if len(counts.shape) != 2:
            raise ValueError(f"counts must be a 2-D table, not an array of {len(counts.shape)} dimensions")
        samples, taxa = list(range(counts.shape[axis])), range(counts.shape[1 - axis])
        return counts, samples, taxa, None, axis
    raise TypeError("counts must be a 2-D numpy array, a pandas DataFrame, a scipy.sparse matrix, a biom.Table or "
                    f"an anndata.AnnData, not {type(counts).__name__}")


def _grouping(groups, sample_labels, metadata):
    """The group of each sample as codes (-1 for none) and the groups' labels in the order
    of their first sample."""
    if groups is None:
        return np.empty(0, dtype=np.int32), []
    if isinstance(groups, str):
        if metadata is None or groups not in metadata.columns:
            known = "" if metadata is None else "; its columns: " + ", ".join(map(str, metadata.columns))
            raise ValueError(f'groups names the sample metadata column "{groups}", which the table does not '
                             f"have{known}")
        values = metadata[groups].reindex(pd.Index(sample_labels)).to_numpy(dtype=object)
    elif isinstance(groups, pd.Series) and not isinstance(groups.index, pd.RangeIndex):
        if not pd.Index(sample_labels).isin(groups.index).any():
            raise ValueError("groups is a Series whose index names none of the samples")
        values = groups.reindex(pd.Index(sample_labels)).to_numpy(dtype=object)
    else:
        values = np.asarray(groups, dtype=object)
        if values.ndim != 1 or len(values) != len(sample_labels):
            raise ValueError(f"groups must give one group per sample: the table has {len(sample_labels)} samples, "
                             f"groups holds {values.size}")
    codes, labels = pd.factorize(pd.Series(values, dtype=object), sort=False)
    return codes.astype(np.int32), list(labels)


def community(counts, groups=None, samples_axis=None):
    """The core's table of counts, with its groups."""
    if samples_axis not in (None, 0, 1):
        raise ValueError(f"samples_axis must be 0 (samples as rows) or 1 (samples as columns), not {samples_axis!r}")
    matrix, sample_labels, taxon_labels, metadata, axis = _oriented(counts, samples_axis)
    try:
        row, col, values = _cells(matrix)
    except _BadCell as bad:
        i, j = (bad.row, bad.col) if axis == 0 else (bad.col, bad.row)
        raise ValueError(f'counts (sample "{sample_labels[i]}", taxon "{taxon_labels[j]}"): "{bad.value}" '
                         f"{bad.reason}") from None
    sample, taxon = (row, col) if axis == 0 else (col, row)
    codes, group_labels = _grouping(groups, sample_labels, metadata)
    table = _core.Table(_names(sample_labels), _names(taxon_labels),
                        np.asarray(sample, dtype=np.int32), np.asarray(taxon, dtype=np.int32), values,
                        [str(g) for g in group_labels], codes)
    return Community(table, sample_labels, group_labels)


def whole_numbers(values, what, low, high):
    """values as int64, each a whole number from low to high, or ValueError naming what."""
    array = np.atleast_1d(np.asarray(values))
    if (array.ndim != 1 or array.size == 0 or array.dtype.kind not in "iuf" or not np.all(np.isfinite(array))
            or np.any(array != np.floor(array)) or np.any(array < low) or np.any(array > high)):
        raise ValueError(f"{what} must hold whole numbers from {low} to {high}")
    return array.astype(np.int64)


def whole_number(value, what, low, high):
    """An int from low to high: a Python or numpy integer, or a float without a fraction."""
    if isinstance(value, numbers.Integral) and not isinstance(value, (bool, np.bool_)):
        whole = int(value)
    elif isinstance(value, numbers.Real) and float(value).is_integer():
        whole = int(value)
    else:
        whole = None
    if whole is None or not low <= whole <= high:
        raise ValueError(f"{what} must be a whole number from {low} to {high}, not {value!r}")
    return whole
