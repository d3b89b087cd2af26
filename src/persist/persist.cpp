// Placeholder: the object stream comes here.
