// Owns the precompiled standard and base-library headers that every library of ours reuses;
// it holds no code.
