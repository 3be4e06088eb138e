// Gives every subsystem library at least one source file.
