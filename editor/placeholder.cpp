// The editor framework lives here.
