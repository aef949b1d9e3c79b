"""Corrects one query with the installed dictionaries."""
import querymend

print(querymend.Querymend().correct("teh qiuck borwn fox"))
