"""q2-richnull: richnull's null distributions of richness as a QIIME 2 plugin."""

__version__ = "1.0.0"
