// Profile forwarding library (being built).
