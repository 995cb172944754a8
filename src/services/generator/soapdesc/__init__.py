"""Parser, checker and emitter of SOAP client descriptions (see soapgen.py)."""
