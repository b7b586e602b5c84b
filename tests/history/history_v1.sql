-- A history file as the first schema version wrote it: no per-shot uncertainty, no mean
-- radius per session. Two sessions of one shooter; the second has a miss and a sighter.
PRAGMA user_version = 1;
CREATE TABLE session (
    id INTEGER PRIMARY KEY,
    session_key TEXT NOT NULL UNIQUE,
    shooter TEXT NOT NULL,
    club TEXT NOT NULL,
    discipline TEXT NOT NULL,
    decimals INTEGER NOT NULL,
    series TEXT NOT NULL,
    date TEXT NOT NULL,
    start_time REAL,
    end_time REAL,
    kind TEXT NOT NULL CHECK (kind IN ('practice', 'standalone match', 'remote match')),
    total REAL NOT NULL,
    inner_tens INTEGER NOT NULL,
    shots_counted INTEGER NOT NULL
);
CREATE TABLE shot (
    session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    number INTEGER NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('counted', 'sighter', 'miss')),
    x REAL,
    y REAL,
    score REAL NOT NULL,
    inner_ten INTEGER NOT NULL,
    string INTEGER NOT NULL,
    time REAL NOT NULL,
    raw1 INTEGER,
    raw2 INTEGER,
    raw3 INTEGER,
    raw4 INTEGER,
    temperature INTEGER,
    PRIMARY KEY (session_id, seq)
);
INSERT INTO session VALUES
    (1, 'a1b2c3d4e5f60718', 'Ada Lind', 'Vaxby SK', '10m_air_rifle', 1, 'M', '2-Nov-2026',
     1793613600, 1793614200, 'practice', 30.9, 2, 3),
    (2, 'journal-0badc0de-9-Nov-2026', 'Ada Lind', 'Vaxby SK', '10m_air_rifle', 0, 'M',
     '9-Nov-2026', NULL, NULL, 'standalone match', 19, 1, 3);
-- Session 1: three counted shots at (0,0), (3,0), (0,4): mean point (1, 4/3).
INSERT INTO shot VALUES
    (1, 1, 1, 'counted', 0, 0, 10.9, 1, 1, 5, 1000, 1010, 1020, 1030, 179),
    (1, 2, 2, 'counted', 3, 0, 10.0, 1, 1, 60, 1001, 1011, 1021, 1031, 179),
    (1, 3, 3, 'counted', 0, 4, 10.0, 0, 1, 120, 1002, 1012, 1022, 1032, 180);
-- Session 2: a sighter, two counted shots at (1,1) and (-1,-1), and a miss.
INSERT INTO shot VALUES
    (2, 1, 1, 'sighter', 5, 5, 8, 0, 0, 10, NULL, NULL, NULL, NULL, 179),
    (2, 2, 1, 'counted', 1, 1, 10, 1, 1, 40, NULL, NULL, NULL, NULL, 179),
    (2, 3, 2, 'counted', -1, -1, 9, 0, 1, 80, NULL, NULL, NULL, NULL, 179),
    (2, 4, 3, 'miss', NULL, NULL, 0, 0, 1, 120, NULL, NULL, NULL, NULL, 179);
