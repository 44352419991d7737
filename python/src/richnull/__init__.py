"""richnull: null distributions of species richness by random placement of individuals.

Every individual of a community table is placed at random over the samples, many times,
keeping each taxon's abundance and each sample's size; richness per sample and group in
each placement gives its null distribution, set against the exact one.
"""

from ._functions import exact_distribution, expected_richness, null_richness, richness_summary

__all__ = ["null_richness", "richness_summary", "expected_richness", "exact_distribution"]
__version__ = "1.0.0"
