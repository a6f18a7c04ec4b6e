// Driver entry (being built).
