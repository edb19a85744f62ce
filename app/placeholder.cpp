// Main window and controller operations live here.
