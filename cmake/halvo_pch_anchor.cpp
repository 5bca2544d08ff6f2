// The one source of the target that compiles the tests' precompiled header
// (cmake/HalvoPch.cmake); it holds no code.
