#!/usr/bin/env python3
"""Writes full-profile.statschunk: the "Stats system" chunk (version 4) of a
player whose every record holds something, encoded here field by field from
the chunk's layout, independently of the game's writer. Its cities and
paths are the sample campaign map's (data/maps/CampaignMaps/Main). The statistics
tests compare the game's writer with it and read it back.

    python3 make-stats-chunk-golden.py   # writes next to this script
"""
import os
import struct


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def text(s):
    b = s.encode('latin-1')
    return u32(len(b)) + b


def names(items):
    return u32(len(items)) + b''.join(text(s) for s in items)


def stats(values):
    return u32(len(values)) + b''.join(u32(v) for v in values)


def text_map(entries):
    # Keys in order ignoring case: letters upper-cased, then byte values.
    ordered = sorted(entries, key=lambda kv: kv[0].upper().encode('latin-1'))
    return u32(len(ordered)) + b''.join(text(k) + text(v) for k, v in ordered)


def flag_map(entries):
    ordered = sorted(entries, key=lambda kv: kv[0].upper().encode('latin-1'))
    return u32(len(ordered)) + b''.join(text(k) + bytes([1 if f else 0]) for k, f in ordered)


def map_stats(entries):
    ordered = sorted(entries, key=lambda kv: kv[0].encode('latin-1'))  # byte-wise
    return u32(len(ordered)) + b''.join(text(k) + stats(v) for k, v in ordered)


thieves = ['Thief2', 'thief1']
chunk = b''.join([
    text('hArD'),                                                    # 1
    stats([0x10000000 + i for i in range(15)] + [0xFFFFFFFF, 1]),    # 2 (16: a flag)
    stats([i % 2 for i in range(13)]),                               # 3
    stats([100 + i for i in range(11)] + [1]),                       # 4 (11: a flag)
    stats([7, 8, 9]),                                                # 5
    text('Memphis'),                                                 # 6
    map_stats([('b', [1, 2, 3, 4]), ('ab', [5, 6, 7, 8]), ('a', [9, 10, 11, 12]),
               ('B', [13, 14, 15, 16]), ('\xc4gypt', [17, 18, 19, 0xFFFFFFFF])]),  # 7
    names(['Scarab', 'Scryer']),                                     # 8
    names(['ScarabFragment01', '', 'ScarabFragment02']),             # 9
    names(['SphinxFragment03']),                                     # 10
    text('Memphis_Tyre_02'),                                         # 11
    text('Thief2'),                                                  # 12
    text('Tyre'),                                                    # 13
    names(['Zemti', 'Memphis', 'Tyre']),                             # 14
    names(['Memphis_Tyre_01', 'Memphis_Tyre_02']),                   # 15
    text('Scarab'),                                                  # 16
    text('SunDisc2'),                                                # 17
    text('Story03'),                                                 # 18
    names(thieves),                                                  # 19
    names(['thief1']),                                               # 20
    names(['Map01', 'map02']),                                       # 21
    u32(42),                                                         # 22
    u32(-3),                                                         # 23
    names(['SunDisc1', 'SunDisc2']),                                 # 24
    text_map([('a_', 'Tyre'), ('ab', 'Memphis')]),                   # 25
    names(['SunDisc0']),                                             # 26
    names(['CanopicJar01', 'CanopicJar03']),                         # 27
    text_map([('Thief2', 'Tyre_Ugarit_01'), ('thief1', 'Zemti_Memphis_01')]),  # 28
    text_map([('Thief2', 'Tyre'), ('thief1', 'Zemti')]),             # 29
    text_map([('Thief2', 'Ugarit'), ('thief1', 'Memphis')]),         # 30
    text_map([('Thief2', 'WEST'), ('thief1', 'NO_DIRECTION')]),      # 31
    text_map([('Thief2', 'EVADE_SUN_DISC'), ('thief1', 'ROAM')]),    # 32
    struct.pack('<Q', 0x40AD16AAAAAAAAAB),                           # 33
    u32(17),                                                         # 34
    flag_map([('helpSunDisc', False), ('HelpThief', True)]),         # 35
    bytes([1]),                                                      # 36
    text('Tyre_Ugarit'),                                             # 37
    bytes([1, 0, 1]),                                                # 38-40
    names(['Levant', 'mesopotamia']),                                # 41
    text('CanopicJar03'),                                            # 42
])

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'full-profile.statschunk'), 'wb') as f:
    f.write(chunk)
