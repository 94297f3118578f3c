// Keeps the desktop library non-empty while its backend files are written.
