"""Drivers and checkers for the end-to-end reliability tests of Tallybox.

The tests run the built programs as real processes on one data directory, as a
multi-node BBS does, and then read the data files back byte by byte.
"""
