// The host of the test programs' shared precompiled header: it compiles the header once.
