// Owns the precompiled GoogleTest headers that every test executable reuses; it holds no tests.
