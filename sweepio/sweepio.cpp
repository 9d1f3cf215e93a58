// ABF access library: one current ABF file at a time, plain exported functions.
