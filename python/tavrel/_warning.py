"""The package's warnings, one class to filter them by."""


class TavrelWarning(UserWarning):
    """A warning from tavrel: ``warnings.simplefilter("error", tavrel.TavrelWarning)``
    turns the package's warnings, and only them, into errors."""
