-- Material weighing in the reception: a material's registered gross weight, of which 15 % is the
-- least weight a weighing of it may confirm.

ALTER TABLE KOVRA_MAT.MATERIAL ADD PESO_BRUTO NUMBER(15,3);
