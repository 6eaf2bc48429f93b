// A precompiled header needs a target to build it in; this is its only source.
