// The platform GL ES 1.1 + EGL library over Mesa (being built).
