// Property pages live here.
